// Typed binding of program functions and member functions to scripts.
//
// PushLuaFunction and PushLuaMethod push a script closure whose first
// upvalue is a full userdata holding the target (a function pointer, or an
// object pointer with a member-function pointer). When a script calls the
// closure, its arguments are converted to the target's parameter types
// (LuaArg), the target is called and its result pushed (LuaPushResult). The
// signature alone decides the conversions; none of them raises a script
// error: every value converts, and a missing argument converts as nil.
//
// Registration, the usual way:
//   lua_pushstring(L, "DebugOut");
//   PushLuaFunction<void(str)>(L, &ScriptDebugOut);   // or PushLuaFunction(L, &f)
//   lua_settable(L, LUA_GLOBALSINDEX);
//   PushLuaMethod<unsigned(int)>(L, object, &TObject::Method);
// A bound member function is called with the plain call syntax: its object
// lives in the upvalue, so the script passes no self. The closure does not
// own the object; the registering code removes the global (or closes the
// state) before the object goes.
//
// Both push functions take an optional count of extra upvalues: that many
// values at the top of the stack (pushed by the caller beforehand) become
// upvalues 2 and up of the closure, after the target's userdata.
//
// The raw form int(lua_State*) passes the state itself to the target, which
// reads its own arguments and returns the number of results it pushed.
//
// Exceptions thrown by a bound function are not caught here and must not
// reach the engine: bound functions report failures by their results.
#ifndef VELM_FRAMEWORK_SCRIPT_LUABINDING_H
#define VELM_FRAMEWORK_SCRIPT_LUABINDING_H

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/core/str.h"
#include "framework/script/lua/lua.h"

class TLuaTable;
class TMessage;

// Restores the stack top recorded at construction when it goes out of scope.
class TLuaStackGuard {
public:
    explicit TLuaStackGuard(lua_State* L) : mState(L), mTop(lua_gettop(L)) {}
    ~TLuaStackGuard() { lua_settop(mState, mTop); }

private:
    TLuaStackGuard(const TLuaStackGuard&) = delete;
    TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

    lua_State* mState;
    int mTop;
};

// --- argument conversions --------------------------------------------------

template <class T>
struct TLuaNoConversion : std::false_type {};

// The value at index converted to T. Only the specialisations below exist;
// an index above the stack top converts as nil.
template <class T>
T LuaArg(lua_State* L, int index) {
    static_assert(TLuaNoConversion<T>::value, "no script conversion for this parameter type");
    return T();
}

// lua_tonumber truncated toward zero; NaN and numbers outside the int range
// give -2147483648.
template <>
int LuaArg<int>(lua_State* L, int index);
// lua_tonumber truncated toward zero to 64 bits, of which the low 32 are
// kept: -1 gives 4294967295, 4294967296 gives 0; NaN, infinities and numbers
// beyond 64 bits give 0.
template <>
unsigned LuaArg<unsigned>(lua_State* L, int index);
template <>
float LuaArg<float>(lua_State* L, int index);
template <>
double LuaArg<double>(lua_State* L, int index);
// nil and false give false, every other value true.
template <>
bool LuaArg<bool>(lua_State* L, int index);
// The text of a string, or of a number (which becomes a string in its stack
// slot); empty for any other value, wide strings included.
template <>
str LuaArg<str>(lua_State* L, int index);
// A new TLuaTable on a copy of the value, handed to the script named by
// "_SCRIPT", which deletes it at its next outermost run. Never null: the
// wrapper may hold nil or a non-table (test with IsTable).
template <>
TLuaTable* LuaArg<TLuaTable*>(lua_State* L, int index);
// The message boxed in a message userdata (a pointer box whose metatable is
// the registry's "qvMessageMetatable"); null for anything else.
template <>
TMessage* LuaArg<TMessage*>(lua_State* L, int index);

// --- result conversions ----------------------------------------------------

template <class T>
void LuaPushResult(lua_State* L, T value) {
    static_assert(TLuaNoConversion<T>::value, "no script conversion for this result type");
}

template <>
void LuaPushResult<int>(lua_State* L, int value);
// 0 to 4294967295.
template <>
void LuaPushResult<unsigned>(lua_State* L, unsigned value);
template <>
void LuaPushResult<float>(lua_State* L, float value);
template <>
void LuaPushResult<double>(lua_State* L, double value);
template <>
void LuaPushResult<bool>(lua_State* L, bool value);
// The text up to its first zero byte.
template <>
void LuaPushResult<str>(lua_State* L, str value);
// PushMessage: a message userdata that owns the message.
template <>
void LuaPushResult<TMessage*>(lua_State* L, TMessage* value);

// --- invocation --------------------------------------------------------------

namespace LuaBindingDetail {

template <class T>
using Param = typename std::decay<T>::type;

// The target of a bound member function, copied byte for byte into the
// closure's userdata.
template <class C, class M>
struct TBoundMethod {
    C* object;
    M method;
};

template <class R, class... A, class Target, size_t... I>
int Call(Target& target, lua_State* L, int first, std::index_sequence<I...>) {
    // Every argument is converted before the call.
    std::tuple<Param<A>...> args(LuaArg<Param<A>>(L, first + static_cast<int>(I))...);
    (void)args;
    if constexpr (std::is_void<R>::value) {
        target(std::get<I>(args)...);
        return 0;
    } else {
        LuaPushResult<Param<R>>(L, target(std::get<I>(args)...));
        return 1;
    }
}

}  // namespace LuaBindingDetail

// Function and member-function types of one signature.
template <class Sig>
struct TLuaSignature;

// Keeps a parameter out of template argument deduction.
template <class T>
struct TLuaNoDeduce {
    typedef T Type;
};

template <class R, class... A>
struct TLuaSignature<R(A...)> {
    typedef R (*Function)(A...);
    template <class C>
    using Method = R (C::*)(A...);
    template <class C>
    using ConstMethod = R (C::*)(A...) const;

    // Converts the arguments at first, first + 1, ..., calls, pushes the
    // result; returns 1, or 0 for a void result.
    static int Invoke(Function function, lua_State* L, int first) {
        return LuaBindingDetail::Call<R, A...>(function, L, first,
                                                std::index_sequence_for<A...>());
    }
    template <class C, class M>
    static int InvokeMethod(C* object, M method, lua_State* L, int first) {
        auto bound = [object, method](A... args) -> R {
            return (object->*method)(std::forward<A>(args)...);
        };
        return LuaBindingDetail::Call<R, A...>(bound, L, first, std::index_sequence_for<A...>());
    }
};

// The raw form: the target gets the state and returns its result count.
template <>
struct TLuaSignature<int(lua_State*)> {
    typedef int (*Function)(lua_State*);
    template <class C>
    using Method = int (C::*)(lua_State*);
    template <class C>
    using ConstMethod = int (C::*)(lua_State*) const;

    static int Invoke(Function function, lua_State* L, int) { return function(L); }
    template <class C, class M>
    static int InvokeMethod(C* object, M method, lua_State* L, int) {
        return (object->*method)(L);
    }
};

template <class Sig>
int LuaInvoke(typename TLuaSignature<Sig>::Function function, lua_State* L, int first) {
    return TLuaSignature<Sig>::Invoke(function, L, first);
}

template <class Sig, class C, class M>
int LuaInvokeMethod(C* object, M method, lua_State* L, int first) {
    return TLuaSignature<Sig>::InvokeMethod(object, method, L, first);
}

// --- closure bodies --------------------------------------------------------

template <class Sig>
int LuaThunk(lua_State* L) {
    typename TLuaSignature<Sig>::Function function;
    std::memcpy(&function, lua_touserdata(L, lua_upvalueindex(1)), sizeof function);
    return LuaInvoke<Sig>(function, L, 1);
}

template <class Sig, class C, class M>
int LuaMethodThunk(lua_State* L) {
    LuaBindingDetail::TBoundMethod<C, M> target;
    std::memcpy(&target, lua_touserdata(L, lua_upvalueindex(1)), sizeof target);
    return LuaInvokeMethod<Sig>(target.object, target.method, L, 1);
}

namespace LuaBindingDetail {

// Pushes a userdata holding the bytes of target below the extra upvalues and
// makes the closure.
template <class T>
void PushClosure(lua_State* L, const T& target, lua_CFunction thunk, int extraUpvalues) {
    void* block = lua_newuserdata(L, sizeof target);
    std::memcpy(block, &target, sizeof target);
    if (extraUpvalues > 0) lua_insert(L, -(extraUpvalues + 1));
    lua_pushcclosure(L, thunk, extraUpvalues + 1);
}

}  // namespace LuaBindingDetail

// --- pushing closures -----------------------------------------------------

// PushLuaFunction<R(A...)>(L, function): one new stack value.
template <class Sig>
void PushLuaFunction(lua_State* L, typename TLuaSignature<Sig>::Function function,
                     int extraUpvalues = 0) {
    LuaBindingDetail::PushClosure(L, function, &LuaThunk<Sig>, extraUpvalues);
}

// PushLuaFunction(L, &function): the signature taken from the function.
template <class R, class... A>
void PushLuaFunction(lua_State* L, R (*function)(A...), int extraUpvalues = 0) {
    PushLuaFunction<R(A...)>(L, function, extraUpvalues);
}

// PushLuaMethod<R(A...)>(L, object, &Class::Method): the member may belong to
// a base class of the object's class (the call adjusts the object pointer).
template <class Sig, class C>
void PushLuaMethod(lua_State* L, C* object,
                   typename TLuaNoDeduce<typename TLuaSignature<Sig>::template Method<C>>::Type method,
                   int extraUpvalues = 0) {
    typedef typename TLuaSignature<Sig>::template Method<C> M;
    LuaBindingDetail::TBoundMethod<C, M> target = {object, method};
    LuaBindingDetail::PushClosure(L, target, &LuaMethodThunk<Sig, C, M>, extraUpvalues);
}

template <class Sig, class C>
void PushLuaMethod(
    lua_State* L, C* object,
    typename TLuaNoDeduce<typename TLuaSignature<Sig>::template ConstMethod<C>>::Type method,
    int extraUpvalues = 0) {
    typedef typename TLuaSignature<Sig>::template ConstMethod<C> M;
    LuaBindingDetail::TBoundMethod<C, M> target = {object, method};
    LuaBindingDetail::PushClosure(L, target, &LuaMethodThunk<Sig, C, M>, extraUpvalues);
}

// PushLuaMethod(L, object, &Class::Method): the signature taken from the member.
template <class C, class B, class R, class... A>
void PushLuaMethod(lua_State* L, C* object, R (B::*method)(A...), int extraUpvalues = 0) {
    PushLuaMethod<R(A...), C>(L, object, method, extraUpvalues);
}

template <class C, class B, class R, class... A>
void PushLuaMethod(lua_State* L, C* object, R (B::*method)(A...) const, int extraUpvalues = 0) {
    PushLuaMethod<R(A...), C>(L, object, method, extraUpvalues);
}

#endif  // VELM_FRAMEWORK_SCRIPT_LUABINDING_H
