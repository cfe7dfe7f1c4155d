// TScriptCode: a compiled script file, cached as an asset.
//
// GetScriptCode compiles a file once (source text or a precompiled chunk,
// read through the file layer) in a scratch state, dumps the function as a
// precompiled chunk and keeps the bytes, registered in the asset manager
// under the file's name. While some holder keeps a TScriptCode, every request
// for the name gets the same object; once the last holder lets go, the next
// request compiles the file again. A failed compile is never cached.
#ifndef VELM_FRAMEWORK_SCRIPT_TSCRIPTCODE_H
#define VELM_FRAMEWORK_SCRIPT_TSCRIPTCODE_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/TAsset.h"
#include "framework/core/str.h"
#include "framework/script/lua/lua.h"

class TScriptCode : public TAsset {
    VELM_CLASS_DECL(TScriptCode)

public:
    // Copies size bytes, zero bytes included.
    TScriptCode(const void* bytes, uint32_t size);
    ~TScriptCode() override;

    // The chunk bytes (shared): read GetSize bytes from CStr(), not up to the
    // first zero byte.
    str GetCode() const { return mChunk; }
    uint32_t GetSize() const { return mSize; }

private:
    str mChunk;
    uint32_t mSize;
};

// The search path that TScript::RunScript passes ("assets/?;?;../?;../../?"
// unless changed at start-up).
str GetScriptSearchPath();
void SetScriptSearchPath(str path);
// What an empty search path stands for.
extern const char kScriptCodeDefaultSearchPath[];  // "assets/?;../?;?"

// The compiled chunk of a file, or empty when it cannot be compiled; then
// *errorText (when given) receives the message ("cannot read %s: %s", a
// syntax error, a chunk reader error). Nothing is logged here. The search
// path becomes the compiling state's "LUA_PATH"; the file itself is opened
// by its name exactly as given.
std::shared_ptr<TScriptCode> GetScriptCode(str name, str searchPath, str* errorText);

// Growing buffer of a dump.
struct TScriptDumpBuffer {
    uint32_t size;
    uint8_t* bytes;  // malloc'ed; null until the first block
    bool failed;     // a block could not be stored
};

// Chunk writer for lua_dump: appends the block to the TScriptDumpBuffer
// given as data. Returns 1, or 0 (and marks the buffer failed) when the
// buffer cannot grow.
int ScriptChunkWriter(lua_State* L, const void* block, size_t size, void* buffer);

#endif  // VELM_FRAMEWORK_SCRIPT_TSCRIPTCODE_H
