#pragma once
// The main window with its document, as q318con builds them, shown on the offscreen platform:
// the host of the in-process window benchmarks.
#include <QApplication>

#include "app/MainFrm.h"
#include "app/Q318con.h"
#include "document/Q318conDoc.h"
#include "qt/QtPrompter.h"
#include "qt/frame/FramePrompter.h"
#include "qt/frame/MainWindow.h"
#include "ui/Clock.h"

namespace bench {

struct BenchWindow {
    q318::qt::QtPrompter qtPrompter;
    q318::qt::frame::FramePrompter prompter{qtPrompter, false};
    q318::document::CQ318conDoc document{prompter, q318::ui::RealClock::Instance()};
    q318::app::CQ318conApp application;
    q318::app::CMainFrame frame{document};
    q318::qt::frame::MainWindow window{frame, application, prompter};

    BenchWindow()
    {
        qtPrompter.SetWindow(&window);
        window.RefreshView();
        window.resize(1024, 768);
        window.show();
        QApplication::processEvents();
    }
};

}  // namespace bench
