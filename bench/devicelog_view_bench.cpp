// View > Device Log benchmark: from the menu command to the first rows of the log painted, in
// process on the offscreen platform with the main window as q318con builds it, and the peak
// resident memory of the process after the openings. The log is the database named by
// Q318_DEVICE_LOG (see devicelog_bench, which makes one of 1,000,000 entries).
//
//   Q318_DEVICE_LOG=/path/device-log.sqlite devicelog_view_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>

#include "BenchWindow.h"

using namespace q318;

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the log's table is first painted with rows, and closes the dialog then.
class PaintWatch : public QObject {
public:
    void Arm()
    {
        start_ = Clock::now();
        armed_ = true;
        ms_ = -1;
    }
    double Ms() const { return ms_; }
    int Rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            auto* table = w ? qobject_cast<QTableView*>(w->parentWidget()) : nullptr;
            if (table && table->objectName() == QStringLiteral("deviceLog") && table->model()->rowCount() > 0) {
                armed_ = false;
                auto* dialog = qobject_cast<QDialog*>(table->window());
                rows_ = table->model()->rowCount();
                QTimer::singleShot(0, dialog, [this, dialog] {
                    ms_ = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
                    dialog->done(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Clock::time_point start_;
    bool armed_ = false;
    double ms_ = -1;
    int rows_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("Q318_DEVICE_LOG")) {
        std::fprintf(stderr, "devicelog_view_bench: set Q318_DEVICE_LOG to the log to open\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    int qargc = 1;
    QApplication qapp(qargc, argv);

    bench::BenchWindow host;
    auto& window = host.window;

    QAction* command = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Device Log"))
            command = a;
    if (!command) {
        std::fprintf(stderr, "devicelog_view_bench: no View > Device Log command\n");
        return 1;
    }

    PaintWatch watch;
    qapp.installEventFilter(&watch);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        watch.Arm();
        command->trigger();  // returns when the dialog has closed
        if (watch.Ms() < 0) {
            std::fprintf(stderr, "the device log's rows were not painted\n");
            return 1;
        }
        ms.push_back(watch.Ms());
        QApplication::processEvents();
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("View > Device Log to the first %d rows painted, %d openings: first %.1f ms, median %.1f ms, max %.1f ms\n",
                watch.Rows(), runs, first, ms[ms.size() / 2], ms.back());
    std::printf("peak resident memory of the process: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
