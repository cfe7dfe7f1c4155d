// Questions the script host asks the engine that the public interface does
// not answer. Only the framework's own script classes include this.
#ifndef VELM_LUA_HOSTQUERY_H
#define VELM_LUA_HOSTQUERY_H

struct lua_State;

// True while thread L is suspended in a yield: its current call record is a
// program function that yielded. Whoever resumed it (lua_resume from any
// caller) and however often, the answer comes from the thread itself.
bool luaD_isyielded(lua_State *L);

#endif
