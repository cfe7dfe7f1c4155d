// Debug layer: stack levels and function information, run-time error
// messages with their position, type errors, and the verification of
// loaded code.
#ifndef VELM_LUA_DEBUG_H
#define VELM_LUA_DEBUG_H

#include "framework/script/lua/lua_state.h"

// Index of the instruction before pc in p's code (pc points at the next
// instruction to run, so this is the one running; -1 before the first).
inline int pcRel(const Instruction *pc, const Proto *p) {
  return static_cast<int>(pc - p->code) - 1;
}
// Source line of instruction pc of f, 0 when f keeps no line information.
inline int getfuncline(const Proto *f, int pc) { return f->lineinfo ? f->lineinfo[pc] : 0; }
// Starts a new count for the count hook.
inline void resethookcount(lua_State *L) { L->hookcount = L->basehookcount; }

void luaG_inithooks(lua_State *L);
[[noreturn]] void luaG_typeerror(lua_State *L, const TObject *o, const char *opname);
[[noreturn]] void luaG_concaterror(lua_State *L, StkId p1, StkId p2);
[[noreturn]] void luaG_aritherror(lua_State *L, const TObject *p1, const TObject *p2);
[[noreturn]] void luaG_ordererror(lua_State *L, const TObject *p1, const TObject *p2);
// Raises a run-time error with the position prefix of the running script
// function.
[[noreturn]] void luaG_runerror(lua_State *L, const char *fmt, ...);
// Raises the value at the top (through the error handler, if any).
[[noreturn]] void luaG_errormsg(lua_State *L);
// Verifies loaded code; 1 when it is valid.
int luaG_checkcode(const Proto *pt);
// Current line of the script function of call record ci (-1 for others).
int luaG_currentline(lua_State *L, CallInfo *ci);

#endif
