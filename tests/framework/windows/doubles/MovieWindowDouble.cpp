// Double of the movie window: answers as MovieDoubleLog says and records
// the calls.
#include <string>

#include "framework/windows/TMovieWindow.h"
#include "tests/framework/windows/doubles/WindowDoubles.h"

TMovieDoubleLog& MovieDoubleLog() {
    static TMovieDoubleLog log;
    return log;
}

TMovieWindow::TMovieWindow(const char* file) {
    MovieDoubleLog().calls.push_back(std::string("new ") + file);
    ++MovieDoubleLog().alive;
}

TMovieWindow::~TMovieWindow() {
    MovieDoubleLog().calls.push_back("delete");
    --MovieDoubleLog().alive;
}

bool TMovieWindow::Start(bool loop, bool translate, bool allowInput) {
    MovieDoubleLog().calls.push_back("start " + std::to_string(loop) + " " +
                                     std::to_string(translate) + " " + std::to_string(allowInput));
    return MovieDoubleLog().startSucceeds;
}

bool TMovieWindow::IsPlaying() {
    MovieDoubleLog().calls.push_back("playing");
    return MovieDoubleLog().playing;
}

void TMovieWindow::Stop() { MovieDoubleLog().calls.push_back("stop"); }

void TMovieWindow::Destroy() { MovieDoubleLog().calls.push_back("destroy"); }
