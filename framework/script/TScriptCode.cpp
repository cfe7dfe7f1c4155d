/*
 * Turns a script file into precompiled chunk bytes and shares them by name through the asset
 * manager. GetScriptCode looks for a live object first; otherwise it loads the file in a temporary
 * state, dumps the function through ScriptChunkWriter into a growing buffer, and copies that into
 * a TScriptCode. The file is only compiled here, not run.
 */
#include "framework/script/TScriptCode.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/TAssetManager.h"
#include "framework/script/ScriptFileAccess.h"
#include "framework/script/ScriptState.h"
#include "framework/script/lua/lauxlib.h"

VELM_CLASS_IMPL(TScriptCode, TAsset)

const char kScriptCodeDefaultSearchPath[] = "assets/?;../?;?";

namespace {

// A function-local static is built on first call, so other static initialisers may use it.
str& SearchPath() {
    static str path("assets/?;?;../?;../../?");
    return path;
}

// Keeps a chunk's size within int32_t, to which the constructor casts it.
const uint32_t kMaxChunkSize = 0x7FFFFFFF;

}  // namespace

TScriptCode::TScriptCode(const void* bytes, uint32_t size)
    : mChunk(static_cast<const char*>(bytes), static_cast<int32_t>(size)), mSize(size) {}

TScriptCode::~TScriptCode() {}

str GetScriptSearchPath() {
    return SearchPath();
}

void SetScriptSearchPath(str path) {
    SearchPath() = path;
}

int ScriptChunkWriter(lua_State*, const void* block, size_t size, void* data) {
    TScriptDumpBuffer* buffer = static_cast<TScriptDumpBuffer*>(data);
    // lua_dump ignores the writer's result, so this flag stops later blocks from landing after a
    // gap.
    if (buffer->failed) return 0;
    if (size == 0) return 1;
    // Subtracting avoids overflow: with 0x7FFFFFF0 bytes stored, 15 more fit and a block of 16
    // fails.
    if (size > kMaxChunkSize - buffer->size) {
        buffer->failed = true;
        return 0;
    }
    uint32_t newSize = buffer->size + static_cast<uint32_t>(size);
    // On failure the old block stays in buffer->bytes, for the caller to free.
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer->bytes, newSize));
    if (!grown) {
        buffer->failed = true;
        return 0;
    }
    std::memcpy(grown + buffer->size, block, size);
    buffer->bytes = grown;
    buffer->size = newSize;
    return 1;
}

std::shared_ptr<TScriptCode> GetScriptCode(str name, str searchPath, str* errorText) {
    if (name.IsEmpty()) return std::shared_ptr<TScriptCode>();
    TAssetManager* assets = GetAssetManager();
    if (assets) {
        // A hit ignores searchPath.
        if (std::shared_ptr<TScriptCode> cached = KindCast<TScriptCode>(assets->Find(name)))
            return cached;
    }

    std::shared_ptr<TScriptCode> result;
    lua_State* L = OpenScriptState();
    if (!L) {
        if (errorText) *errorText = str("not enough memory");
    } else {
        InstallScriptFileAccess();
        lua_pushstring(L, "LUA_PATH");
        lua_pushstring(L, searchPath.IsEmpty() ? kScriptCodeDefaultSearchPath : searchPath.CStr());
        lua_settable(L, LUA_GLOBALSINDEX);

        if (luaL_loadfile(L, name.CStr()) != 0) {
            // The message lives in L, so it is read before lua_close.
            if (errorText) *errorText = ScriptValueText(L, -1);
        } else {
            TScriptDumpBuffer buffer = {0, nullptr, false};
            lua_dump(L, ScriptChunkWriter, &buffer);
            if (buffer.failed || buffer.size == 0) {
                if (errorText) *errorText = str("not enough memory");
            } else {
                result = std::make_shared<TScriptCode>(buffer.bytes, buffer.size);
            }
            std::free(buffer.bytes);
        }
        lua_close(L);
    }

    if (assets) assets->Register(name, result);
    return result;
}
