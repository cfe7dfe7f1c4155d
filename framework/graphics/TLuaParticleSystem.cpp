#include "framework/graphics/TLuaParticleSystem.h"
#include "framework/graphics/ParticleNumbers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/core/Guid.h"
#include "framework/core/TMersenneTwister.h"
#include "framework/core/TraceLog.h"
#include "framework/core/files/FileSystem.h"
#include "framework/graphics/ParticleScriptFunctions.h"
#include "framework/graphics/T2dParticleRenderer.h"
#include "framework/graphics/TParticleCollection.h"
#include "framework/graphics/TAnimatedTexture.h"
#include "framework/graphics/TTexture.h"
#include "framework/script/TScript.h"
#include "framework/script/TScriptCode.h"
#include "framework/script/lua/lualib.h"

namespace {

int gLiveSystems = 0;
TParticleSeedHook gSeedHook = nullptr;

// Where effect scripts are looked up, after the effect's own folder.
const char kEffectSearchTail[] = "?;assets/?;assets/fx/?";

// The script functions that build expression nodes, and their classes.
struct TNamedFactory {
    const char* name;
    TLuaParticleSystem::TFactory create;
};

const TNamedFactory kOperatorFactories[] = {
    {"assign", &FAssign::Create}, {"lt", &FLt::Create},   {"le", &FLe::Create},
    {"add", &FAdd::Create},       {"mul", &FMul::Create}, {"div", &FDiv::Create},
    {"sub", &FSub::Create},       {"index", &FIndex::Create}, {"newindex", &FNewIndex::Create},
};

const TNamedFactory kScriptFactories[] = {
    {"fTimeScale", &FTimeScale::Create}, {"fAge", &FAge::Create},
    {"fPick", &FPick::Create},           {"fFade", &FFade::Create},
    {"f2dRadius", &F2dRadius::Create},   {"f2dRotation", &F2dRotation::Create},
    {"fVec", &FVec::Create},             {"fRange", &FRange::Create},
    {"fExpire", &FExpire::Create},       {"fLess", &FLt::Create},
    {"fLessEqual", &FLe::Create},
};

void MakeSharedGenerator() {
    TMersenneTwister* generator = new TMersenneTwister();
    uint32_t words[4];
    NewGuidWords(words);
    generator->SeedByArray(words, 4);
    SetParticleRandomGenerator(generator);
    if (gSeedHook) gSeedHook(*generator);
}

std::shared_ptr<TTexture> GetAnimatedParticleTexture(str path) {
    return TAnimatedTexture::Get(path, str(), str());
}

int OpenMath(lua_State* L) {
    luaopen_math(L);
    return 0;
}

}  // namespace

TParticleTexturePath ParticleTexturePath(str folder, str name) {
    str path = folder + name;
    int32_t xml = path.Find(".xml", 0, 0);
    return {path, xml >= 0 && xml == path.Length() - 4};
}

void SetParticleSeedHook(TParticleSeedHook hook) { gSeedHook = hook; }

int TLuaParticleSystem::LiveSystemCount() { return gLiveSystems; }

TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer)
    : mOwnsRenderer(false), mRenderer(renderer), mCollection(nullptr), mScript(nullptr),
      mParticleBuffer(nullptr), mStride(0), mCompiling(false), mCompileRefused(false),
      mCompileStart(0), mCompiledBase(0), mCompileGeneration(0), mAlpha(1.0f), mDone(false), mSpawnAccumulator(0.0f),
      mEvalStack(new TParticleEvalStack()) {
    if (mRenderer == nullptr) {
        mRenderer = new T2dParticleRenderer();
        mOwnsRenderer = true;
    }
    mCollection = new TParticleCollection();
    if (ParticleRandomGenerator() == nullptr) MakeSharedGenerator();
    ++gLiveSystems;
    Register();
}

TLuaParticleSystem::~TLuaParticleSystem() {
    if (--gLiveSystems == 0) {
        delete ParticleRandomGenerator();
        SetParticleRandomGenerator(nullptr);
    }
    delete mScript;
    mScript = nullptr;
    DropPool();
    delete mCollection;
    if (mOwnsRenderer) delete mRenderer;
}

void TLuaParticleSystem::Register() {
    delete mScript;
    mInitProgram.clear();
    mAnimProgram.clear();
    mCompileBuffer.clear();
    mMemberSizes.clear();
    DropPool();
    mStride = 0;
    mScript = new TScript();
    lua_State* L = mScript->GetState();
    if (L == nullptr) return;
    lua_pushcfunction(L, &OpenMath);
    if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);

    for (const TNamedFactory& f : kOperatorFactories) mFactories[f.name] = f.create;
    for (const TNamedFactory& f : kScriptFactories) {
        mFactories[f.name] = f.create;
        mScript->DoLuaString(str::Format(
            "function %s(...) return CreateValue('%s',arg); end", f.name, f.name));
    }
    lua_pushstring(L, "ParticleMemberMT");
    lua_newtable(L);
    lua_settable(L, LUA_GLOBALSINDEX);
    RegisterParticleScriptFunctions(L, this);
    RunParticleChunk(L);
}

void TLuaParticleSystem::DropPool() {
    if (mCollection) mCollection->Clear();
    delete[] mParticleBuffer;
    mParticleBuffer = nullptr;
}

void TLuaParticleSystem::Alert(str message) {
    lua_State* L = mScript ? mScript->GetState() : nullptr;
    if (L == nullptr) return;
    lua_pushstring(L, "_ALERT");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, message.CStr());
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

bool TLuaParticleSystem::Load(str name) {
    mSpawnAccumulator = 0.0f;
    if (mScript == nullptr) return false;
    if (name.Find(".lua", 0, 0) < 0) {
        mScript->DoLuaString(name);
        mDone = false;
        return true;
    }
    if (!FileExists(name)) return false;
    int32_t slash = name.FindChar('/', str::kBackwards, 0);
    mFolder = slash >= 0 ? name.Substring(0, slash + 1) : str();
    std::shared_ptr<TScriptCode> code = GetScriptCode(name, mFolder + kEffectSearchTail, nullptr);
    if (!code) return false;
    mEffectCode = code;
    mScript->DoLuaString(code->GetCode(), int(code->GetSize()));
    mDone = false;
    return true;
}

void TLuaParticleSystem::Update(int ms) {
    if (mScript) mScript->DoLuaString(str::Format("Update(%f);", double(ms) / 1000.0));
    Animate(ms);
}

void TLuaParticleSystem::AddFunction(str name, TParticleFunction* function) {
    mHostFunctions.push_back(function);
    lua_State* L = mScript ? mScript->GetState() : nullptr;
    if (L == nullptr || function == nullptr) return;
    TParticleMemberHandle handle;
    handle.base = int16_t(-int32_t(mHostFunctions.size()));
    handle.size = function->ResultWidth(0, nullptr) & 0xFF;
    lua_pushstring(L, name.CStr());
    PushParticleMemberHandle(L, handle);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void TLuaParticleSystem::Draw(const TVec3& origin) {
    if (mCollection->Count() == 0) return;
    mRenderer->Draw(origin, mAlpha, mCollection->LiveList(), int(mCollection->GetCapacity()));
}

void TLuaParticleSystem::PrepareContext(TParticleContext& context, uint32_t elapsed) {
    context.members.values = nullptr;
    context.members.widths = mMemberSizes.data();
    context.members.widthCapacity = uint32_t(mMemberSizes.size());
    context.members.floatCapacity = mStride;
    context.members.offsets[0] = 0;
    context.members.count = 0;
    uint32_t members = uint32_t(std::min<size_t>(mMemberSizes.size(), 255));
    context.members.SetEntries(0, mMemberSizes.data(), members);
    context.memberCount = members;
    context.elapsed = elapsed;
    context.alive = 1;
    context.floatCount = mStride;
}

void TLuaParticleSystem::Animate(int ms) {
    if (mCollection->Count() == 0) return;
    TParticleContext context;
    PrepareContext(context, uint32_t(ms));
    TParticleEvalState state(this, &mEvalStack->stack, &mHostFunctions);
    std::list<float*>& live = mCollection->LiveList();
    std::list<float*>& free = mCollection->FreeList();
    for (auto it = live.begin(); it != live.end();) {
        context.members.values = *it;
        context.alive = 1;
        RunParticleProgram(mAnimProgram, context, state);
        if (context.alive == 0) {
            auto dead = it++;
            free.splice(free.begin(), live, dead);
            mCollection->SetLiveCount(mCollection->Count() - 1);
        } else {
            ++it;
        }
    }
}

void TLuaParticleSystem::CreateParticles(float n) {
    if (mCollection->GetCapacity() == 0) return;
    mSpawnAccumulator += n;
    mEvalStack->Reset(true);
    TParticleContext context;
    PrepareContext(context, 0);
    TParticleEvalState state(this, &mEvalStack->stack, &mHostFunctions);
    std::list<float*>& live = mCollection->LiveList();
    std::list<float*>& free = mCollection->FreeList();
    const float* defaults = mRenderer->GetDefaultMembers();
    uint32_t defaultCount =
        std::min<uint32_t>(uint32_t(std::max(mRenderer->GetDefaultMemberCount(), 0)), mStride);
    while (mSpawnAccumulator > 0.0f) {
        mSpawnAccumulator -= 1.0f;
        if (free.empty()) break;
        float* p = free.front();
        std::fill(p, p + mStride, 0.0f);
        if (defaults) std::memcpy(p, defaults, defaultCount * sizeof(float));
        context.members.values = p;
        context.alive = 1;
        RunParticleProgram(mInitProgram, context, state);
        live.splice(live.begin(), free, free.begin());
        mCollection->SetLiveCount(mCollection->Count() + 1);
    }
}

void TLuaParticleSystem::SetNumParticles(int n) {
    if (n > kParticleMaxCount) {
        Alert(str::Format("SetNumParticles: a system holds at most %d particles (%d asked)",
                          kParticleMaxCount, n));
        return;
    }
    DropPool();
    uint64_t count = n > 0 ? uint64_t(n) : 0;
    uint64_t floats = count * mStride;
    if (floats > 0) {
        if (floats > SIZE_MAX / sizeof(float) ||
            (mParticleBuffer = new (std::nothrow) float[size_t(floats)]()) == nullptr) {
            TraceLog("Particles: no memory for %d particles of %u floats", n, mStride);
            return;
        }
    }
    // Without floats (no member yet) the blocks have no room: an owned empty pool.
    mCollection->SetCapacity(int(count), mStride, mParticleBuffer);
}

bool TLuaParticleSystem::Allocate(int n, TParticleMemberHandle* handle) {
    uint32_t size = uint32_t(n) & 0xFF;
    if (mStride + size > kParticleMaxStride) {
        Alert(str::Format("Allocate: a particle holds at most %u floats (%u in use, %u asked)",
                          kParticleMaxStride, mStride, size));
        return false;
    }
    handle->base = int16_t(mStride);
    handle->size = uint16_t(size);
    mStride += size;
    mMemberSizes.push_back(uint8_t(size));
    // A pool made before has blocks of the old stride: make it again.
    uint32_t capacity = mCollection->GetCapacity();
    if (capacity > 0) SetNumParticles(int(capacity));
    return true;
}

void TLuaParticleSystem::SetTexture(str name) {
    TParticleTexturePath where = ParticleTexturePath(mFolder, name);
    std::shared_ptr<TTexture> texture = where.animated ? GetAnimatedParticleTexture(where.path)
                                                       : TTexture::Get(where.path, 0);
    mRenderer->SetTexture(texture);
}

std::shared_ptr<TParticleFunction> TLuaParticleSystem::CreateFunction(str name) {
    auto found = mFactories.find(name);
    if (found != mFactories.end()) return std::shared_ptr<TParticleFunction>(found->second());
    Alert(str::Format("Type not found: %s", name.CStr()));
    return std::shared_ptr<TParticleFunction>();
}

namespace {

void AppendTo(TParticleProgram& program, TParticleProgram& buffer) {
    for (TParticleInstruction& step : buffer) program.push_back(std::move(step));
    buffer.clear();
}

TParticleInstruction ConstantStep(TParticleFunction* function) {
    TParticleInstruction step;
    step.function.reset(function);
    step.operandCount = 0;
    std::memset(step.operandWidths, 0, sizeof step.operandWidths);
    return step;
}

}  // namespace

void TLuaParticleSystem::AccumulateInitStream() {
    AppendTo(mInitProgram, mCompileBuffer);
    ForgetCompiled();
}

void TLuaParticleSystem::AccumulateAnimStream() {
    AppendTo(mAnimProgram, mCompileBuffer);
    ForgetCompiled();
}

namespace {

// The registry key of the table that maps each node compiled in the
// outermost call to its memo entry (and keeps the node alive meanwhile).
char gCompiledNodesKey;

}  // namespace

void TLuaParticleSystem::ForgetCompiled() {
    mCompiledBase = mCompiled.size();
    mCompileStart = 0;
    ++mCompileGeneration;
}

int TLuaParticleSystem::CompileParam(lua_State* L, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (mCompiling) return CompileNode(L, index);
    // The outermost call: every error below ends in this protected call, so
    // the memo never outlives it.
    const int base = lua_gettop(L);
    mCompiling = true;
    mCompileRefused = false;
    mCompileStart = mCompileBuffer.size();
    mCompiled.clear();
    mCompiledBase = 0;
    lua_pushlightuserdata(L, &gCompiledNodesKey);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &TLuaParticleSystem::CompileOutermost, 1);
    lua_pushvalue(L, index);
    const int status = lua_pcall(L, 1, LUA_MULTRET, 0);
    mCompiling = false;
    mCompiled.clear();
    lua_pushlightuserdata(L, &gCompiledNodesKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    if (status != 0) return -1;  // the message is at the top
    if (mCompileRefused) {
        mCompileBuffer.resize(std::min(mCompileStart, mCompileBuffer.size()));
        lua_settop(L, base);
        Alert(str::Format("CompileParam: an expression compiles to more than %u steps",
                          kParticleMaxParamSteps));
        lua_pushnumber(L, 0);
        return 1;
    }
    return lua_gettop(L) - base;
}

int TLuaParticleSystem::CompileOutermost(lua_State* L) {
    TLuaParticleSystem* system = static_cast<TLuaParticleSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int results = system->CompileNode(L, 1);
    if (results < 0) lua_error(L);
    return results;
}

bool TLuaParticleSystem::WithinStepCap(size_t more) {
    const size_t used = mCompileBuffer.size() - std::min(mCompileStart, mCompileBuffer.size());
    if (mCompileRefused || more > kParticleMaxParamSteps - std::min<size_t>(used, kParticleMaxParamSteps))
        mCompileRefused = true;
    return !mCompileRefused;
}

int TLuaParticleSystem::FindCompiled(lua_State* L, int index) const {
    lua_pushlightuserdata(L, &gCompiledNodesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return -1;
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    const int found = lua_isnumber(L, -1) ? int(lua_tonumber(L, -1)) : -1;
    lua_pop(L, 2);
    return found >= 0 && size_t(found) >= mCompiledBase && size_t(found) < mCompiled.size() ? found : -1;
}

void TLuaParticleSystem::RememberCompiled(lua_State* L, int index, size_t start, uint32_t generation,
                                          uint8_t width) {
    if (generation != mCompileGeneration || start > mCompileBuffer.size()) return;
    lua_pushlightuserdata(L, &gCompiledNodesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, index);
    lua_pushnumber(L, double(mCompiled.size()));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    mCompiled.push_back({start, mCompileBuffer.size() - start, width});
}

int TLuaParticleSystem::CompileNode(lua_State* L, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!WithinStepCap(1)) {
        lua_pushnumber(L, 0);
        return 1;
    }
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            mCompileBuffer.push_back(ConstantStep(new FPush<float>(float(lua_tonumber(L, index)))));
            lua_pushnumber(L, 1);
            return 1;
        case LUA_TUSERDATA: {
            TParticleMemberHandle handle = ParticleMemberHandleAt(L, index);
            mCompileBuffer.push_back(ConstantStep(new FGetParticleParam(handle)));
            lua_pushnumber(L, handle.size & 0xFF);
            return 1;
        }
        case LUA_TTABLE:
            break;
        default:
            lua_pushnumber(L, 0);
            return 1;
    }

    int n = lua_getn(L, index);
    int numbers = 0;
    while (numbers < n) {
        lua_rawgeti(L, index, numbers + 1);
        bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
        lua_pop(L, 1);
        if (!isNumber) break;
        ++numbers;
    }
    lua_pushstring(L, "cmd");
    lua_gettable(L, index);
    bool hasCmd = !lua_isnil(L, -1);
    str name = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                   ? str(lua_tostring(L, -1))
                   : str();
    lua_pop(L, 1);

    if (!hasCmd && numbers == n) {
        float v[4] = {0, 0, 0, 0};
        for (int i = 0; i < n && i < 4; ++i) {
            lua_rawgeti(L, index, i + 1);
            v[i] = float(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        switch (n) {
            case 2: mCompileBuffer.push_back(ConstantStep(new FPush<TVec2>(TVec2(v[0], v[1])))); break;
            case 3: mCompileBuffer.push_back(ConstantStep(new FPush<TVec3>(TVec3(v[0], v[1], v[2])))); break;
            case 4:
                mCompileBuffer.push_back(ConstantStep(new FPush<TVec4>(TVec4(v[0], v[1], v[2], v[3]))));
                break;
            default:
                return 0;  // no value
        }
        lua_pushnumber(L, n);
        return 1;
    }

    // A node met before in this call: its steps again, without the script.
    const int known = FindCompiled(L, index);
    if (known >= 0) {
        const TCompiledNode node = mCompiled[size_t(known)];
        if (!WithinStepCap(node.count)) {
            lua_pushnumber(L, 0);
            return 1;
        }
        mCompileBuffer.reserve(mCompileBuffer.size() + node.count);
        for (size_t i = 0; i < node.count; ++i) mCompileBuffer.push_back(mCompileBuffer[node.start + i]);
        lua_pushnumber(L, node.width);
        return 1;
    }
    const size_t nodeStart = mCompileBuffer.size();
    const uint32_t nodeGeneration = mCompileGeneration;

    // A node: its operands first (compiled by the script), then its step.
    int operands;
    if (name.IsEmpty()) {
        name = "fVec";
        lua_pushvalue(L, index);
    } else {
        lua_pushstring(L, "params");
        lua_gettable(L, index);
    }
    operands = lua_istable(L, -1) ? lua_getn(L, -1) : 0;
    int listIndex = lua_gettop(L);
    lua_pushstring(L, "CompileParameters");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, listIndex);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_remove(L, listIndex);
        return -1;  // the message is at the top
    }
    int sizesIndex = lua_gettop(L);
    std::shared_ptr<TParticleFunction> function = CreateFunction(name);
    if (!function) {
        RememberCompiled(L, index, nodeStart, nodeGeneration, 0);
        lua_settop(L, listIndex - 1);
        lua_pushnumber(L, 0);
        return 1;
    }
    TParticleInstruction step;
    step.function = function;
    step.operandCount = uint8_t(std::min(operands, 255));
    std::memset(step.operandWidths, 0, sizeof step.operandWidths);
    std::vector<uint8_t> widths(size_t(step.operandCount), 0);
    for (int i = 0; i < step.operandCount; ++i) {
        lua_rawgeti(L, sizesIndex, i + 1);
        double w = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        lua_pop(L, 1);
        widths[size_t(i)] = uint8_t(TruncToInt32Or(w, 0));
    }
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i < kParticleRecordedWidths)
            step.operandWidths[i] = widths[i];
        else
            step.moreWidths.push_back(widths[i]);
    }
    uint8_t result = function->ResultWidth(step.operandCount, widths.data());
    if (!WithinStepCap(1)) {
        lua_settop(L, listIndex - 1);
        lua_pushnumber(L, 0);
        return 1;
    }
    mCompileBuffer.push_back(std::move(step));
    RememberCompiled(L, index, nodeStart, nodeGeneration, result);
    lua_settop(L, listIndex - 1);
    lua_pushnumber(L, result);
    return 1;
}
