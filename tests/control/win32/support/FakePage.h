/* A stand-in for the browser's HTML document and window: only IUnknown,
 * IHTMLDocument2::get_parentWindow and IHTMLWindow2::execScript work; every
 * other slot reports an unexpected call and ends the process. Each script
 * text run is handed to the recorder verbatim. Written against the C form of
 * the document interfaces so that every slot can be filled. */
#ifndef VELM_TESTS_CONTROL_FAKEPAGE_H
#define VELM_TESTS_CONTROL_FAKEPAGE_H

#include <windows.h>
#include <unknwn.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Receives each script text and the language argument (null for none). */
typedef void (*TFakePageRecorder)(void* context, const wchar_t* code, const wchar_t* language);

/* A new document object (one reference) answering IHTMLDocument2. */
IUnknown* CreateFakePageDocument(TFakePageRecorder recorder, void* context);

/* Live document and window objects of the fake page (for leak checks). */
long FakePageLiveObjects(void);

#ifdef __cplusplus
}
#endif

#endif
