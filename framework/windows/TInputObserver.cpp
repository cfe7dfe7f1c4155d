#include "framework/windows/TInputObserver.h"

namespace {
TInputObserver* gObserver = nullptr;
}  // namespace

TInputObserver::~TInputObserver() {}

void TInputObserver::OnPumpEvent(const TEvent&, TPumpNote, TPoint, TPoint, uint32_t) {}

void TInputObserver::OnMouseTarget(const TEvent&, TWindow*) {}

void TInputObserver::OnMouseDropped(const TEvent&, TWindow*) {}

void TInputObserver::OnButtonState(TButton*, int32_t, int32_t) {}

void TInputObserver::OnButtonPress(TButton*) {}

TInputObserver* GetInputObserver() { return gObserver; }

TInputObserver* SetInputObserver(TInputObserver* observer) {
    TInputObserver* previous = gObserver;
    gObserver = observer;
    return previous;
}
