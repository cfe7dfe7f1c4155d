// The exports of the optional high-score server library "qvservlet_stub.dll",
// a local stand-in for the high-score service. Plain C functions with the
// C calling convention and undecorated names (the library's .def file);
// nothing but NUL-terminated single-byte texts, int32 values and the opaque
// server handle crosses the boundary.
//
// Status of HiscoreServer_GetStatus: 0 busy, 1 finished, any other value
// failed. HiscoreServer_GetContents' text is valid until the next call into
// the library; null reads as an empty reply.
#ifndef VELM_WEB_HISCORESERVERABI_H
#define VELM_WEB_HISCORESERVERABI_H

#include <cstdint>

#if defined(_WIN32)
#define VELM_HISCORE_CALL __cdecl
#else
#define VELM_HISCORE_CALL
#endif

// File name, loaded from the game program's own folder by full path.
#define VELM_HISCORE_SERVER_LIBRARY "qvservlet_stub.dll"

extern "C" {
typedef void* (VELM_HISCORE_CALL* THiscoreServerCreateLocalServer)();
typedef void (VELM_HISCORE_CALL* THiscoreServerLoadServerDefFile)(void* server);
typedef void (VELM_HISCORE_CALL* THiscoreServerSetServerInfo)(void* server, const char* gameHandle,
                                                               const char* key,
                                                               const char** modeNames,
                                                               int32_t count);
typedef void (VELM_HISCORE_CALL* THiscoreServerRequestCategoryInformation)(void* server,
                                                                            const char* gameHandle);
typedef void (VELM_HISCORE_CALL* THiscoreServerRequestScores)(void* server, const char* gameHandle,
                                                               const char* gameType,
                                                               const char* tableId,
                                                               const char* username);
typedef void (VELM_HISCORE_CALL* THiscoreServerSubmitScore)(
    void* server, const char* gameHandle, const char* gameType, const char* username,
    const char* password, const char* id, const char* version, const char* gameData,
    int32_t score, const char* key);
typedef void (VELM_HISCORE_CALL* THiscoreServerSubmitMedals)(void* server, const char* gameHandle,
                                                              const char* gameType,
                                                              const char* username,
                                                              const char* password,
                                                              const char* medalXml,
                                                              const char* key);
typedef int32_t (VELM_HISCORE_CALL* THiscoreServerGetStatus)(void* server);
typedef const char* (VELM_HISCORE_CALL* THiscoreServerGetContents)(void* server);
typedef void (VELM_HISCORE_CALL* THiscoreServerFreeLocalServer)(void* server);
}

// Export names.
#define VELM_HISCORE_EXPORT_CREATE "HiscoreServer_CreateLocalServer"
#define VELM_HISCORE_EXPORT_LOAD_DEF "HiscoreServer_LoadServerDefFile"
#define VELM_HISCORE_EXPORT_SET_INFO "HiscoreServer_SetServerInfo"
#define VELM_HISCORE_EXPORT_CATEGORIES "HiscoreServer_RequestCategoryInformation"
#define VELM_HISCORE_EXPORT_SCORES "HiscoreServer_RequestScores"
#define VELM_HISCORE_EXPORT_SUBMIT_SCORE "HiscoreServer_SubmitScore"
#define VELM_HISCORE_EXPORT_SUBMIT_MEDALS "HiscoreServer_SubmitMedals"
#define VELM_HISCORE_EXPORT_STATUS "HiscoreServer_GetStatus"
#define VELM_HISCORE_EXPORT_CONTENTS "HiscoreServer_GetContents"
#define VELM_HISCORE_EXPORT_FREE "HiscoreServer_FreeLocalServer"

// --- platform: the library's module (Windows half; elsewhere none) ---------
// Loads the library file name from the library folder by full path; null
// when absent.
void* LoadHiscoreServerModule(const char* fileName);
void* FindHiscoreServerExport(void* module, const char* name);
void FreeHiscoreServerModule(void* module);
// Seam: the folder the library is loaded from (null: the game program's own
// folder).
void SetHiscoreLibraryFolder(const char* folder);

#endif  // VELM_WEB_HISCORESERVERABI_H
