/*
 * Stores the failure in the app state first, so it is kept even on the path that says nothing,
 * then shows the cause and the advice in a wrapped box or as one diagnostics line.
 */
#include "app/player/startup_explained.h"

#include "app/player/box_text_wrap.h"
#include "app/player/engine_box.h"
#include "engine/engine.h"
#include "platform/win32_ids.h"

void ExplainStartupFailure(Machine& m, const StartupFailure& failure) {
    AppState& app = App(m);
    app.startup.failure = failure;
    if (app.startup.inBox) {
        EngineBox(m, WrapBoxText(StartupFailureBoxText(app.uiLanguage, failure), kBoxColumns),
                  win32::MB_OK | win32::MB_ICONERROR, UiText::StartFailureCaption);
        return;
    }
    if (app.uiLanguage == UiLanguage::English) return;
    StartupFailureTexts t = DescribeStartupFailure(app.uiLanguage, failure);
    m.platform.diagnostics->SayUtf8(t.cause + " " + t.whatToDo);
}
