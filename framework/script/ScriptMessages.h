// Messages in scripts: a TMessage reaches a script as a pointer box (a
// 4-byte userdata holding the message pointer) whose metatable is the
// registry value under "qvMessageMetatable". The window system's script
// creates that metatable ("__gc" deletes the message, "__index" answers
// "type" and "name") before any message is pushed.
#ifndef VELM_FRAMEWORK_SCRIPT_SCRIPTMESSAGES_H
#define VELM_FRAMEWORK_SCRIPT_SCRIPTMESSAGES_H

#include "framework/script/lua/lua.h"

class TMessage;

// Registry key of the metatable of message userdata.
extern const char kMessageMetatableKey[];  // "qvMessageMetatable"

// Pushes the message as a pointer box with the message metatable (left at
// the box's initial metatable while the registry holds none).
void PushMessage(lua_State* L, TMessage* message);

// The message boxed by the value at index: only a userdata whose metatable
// is the registry's message metatable holds one (PushMessage gives that
// metatable to pointer boxes alone, and scripts cannot give it to a
// userdata). Null for every other value.
TMessage* ToMessage(lua_State* L, int index);

#endif  // VELM_FRAMEWORK_SCRIPT_SCRIPTMESSAGES_H
