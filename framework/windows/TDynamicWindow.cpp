#include "framework/windows/TDynamicWindow.h"

#include "framework/script/TMessage.h"
#include "framework/windows/TWindowScript.h"
#include "framework/windows/TWindowStyle.h"

VELM_CLASS_IMPL_AS(TDynamicWindow, TWindow, "TDynamicWindow", &TDynamicWindow::Create)

TDynamicWindow::AutoUpdater::AutoUpdater(TDynamicWindow* window, std::shared_ptr<bool> alive)
    : mWindow(window), mAlive(alive) {
    *mAlive = true;
}

TDynamicWindow::AutoUpdater::~AutoUpdater() { *mAlive = false; }

bool TDynamicWindow::AutoUpdater::OnMessage(TMessage* message) {
    if (message->GetKind() == kDynamicUpdate && mWindow) mWindow->UpdateContent();
    // Other listeners and the windows still see the message.
    return false;
}

TWindow* TDynamicWindow::Create() { return new TDynamicWindow(); }

TDynamicWindow* TDynamicWindow::Cast(TWindow* window) { return KindCast<TDynamicWindow>(window); }

TDynamicWindow::TDynamicWindow() : mUpdater(nullptr), mUpdaterAlive(std::make_shared<bool>(false)) {}

TDynamicWindow::~TDynamicWindow() { DropUpdater(); }

void TDynamicWindow::DropUpdater() {
    if (mUpdater != nullptr && *mUpdaterAlive) {
        if (TWindowManager* manager = TWindowManager::Instance()) manager->RemoveListener(mUpdater);
        delete mUpdater;
    }
    mUpdater = nullptr;
}

void TDynamicWindow::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mContents = style->GetString("contents", str());
    mScript = style->GetString("script", str());
    if (style->GetBool("ontext", false)) {
        DropUpdater();
        TWindowManager* manager = TWindowManager::Instance();
        if (manager != nullptr) {
            mUpdater = new AutoUpdater(this, mUpdaterAlive);
            manager->AddListener(mUpdater);
        }
    }
}

void TDynamicWindow::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    if (style->GetBool("init", true)) UpdateContent();
    FitToChildren();
}

void TDynamicWindow::UpdateContent() {
    DeleteChildren();
    TWindowManager* manager = TWindowManager::Instance();
    if (manager != nullptr) {
        if (!mContents.IsEmpty()) {
            manager->RunScriptFile(this, mContents);
            manager->SetDirty();
        } else if (!mScript.IsEmpty()) {
            if (TWindowScript* script = manager->GetScript()) script->DoLuaString(mScript);
            manager->SetDirty();
        }
    }
    FitToChildren();
}
