// Parameter settings benchmark: from the Alt+P key press in the main window to the dialog
// painted, in process on the offscreen platform (the window and the document as q318con
// builds them), for each device type. The first opening warms the caches and is not counted.
//
//   params_dialog_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "BenchWindow.h"
#include "document/Q318conDoc.h"
#include "qt/TemplateView.h"

using namespace q318;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Notes when the parameter settings are first painted after a key press, and closes them
// once the paint is done.
class PaintWatch : public QObject {
public:
    void Arm()
    {
        start_ = Clock::now();
        armed_ = true;
        ms_ = -1;
    }
    double Ms() const { return ms_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (auto* dialog = w ? qobject_cast<qt::TemplateDialog*>(w->window()) : nullptr) {
                armed_ = false;
                // Queued: runs once the whole window has been painted.
                QTimer::singleShot(0, dialog, [this, dialog] {
                    ms_ = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
                    dialog->done(0);  // the dialog counts it as cancelled
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Clock::time_point start_;
    bool armed_ = false;
    double ms_ = -1;
};

void Configure(link::ConfigRecord& r, int device)
{
    r.DeviceType = device;
    if (device == link::kQ318) {
        r.InputConfig = 0x02;  // temperature, type K with external compensation
        r.SensorConfig = (1 << 5) | 4;
        r.InputLow = 0;
        r.InputHigh = 400;
    } else {
        r.InputConfig = 0x05;
        r.SensorConfig = 2 << 5;
        r.InputLow = 0;
        r.InputHigh = 2000;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    int qargc = 1;
    QApplication qapp(qargc, argv);

    bench::BenchWindow host;
    auto& window = host.window;
    auto& document = host.document;

    PaintWatch watch;
    qapp.installEventFilter(&watch);

    const struct {
        int device;
        const char* name;
    } devices[] = {{link::kQ318, "Q318"}, {link::kHx40b, "HX-40B"}, {link::kKvt, "KVT"}};
    std::vector<double> all;
    for (const auto& d : devices) {
        Configure(document.Record, d.device);
        std::vector<double> ms;
        for (int i = 0; i < runs + 1; ++i) {
            watch.Arm();
            QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);  // returns when the dialog has closed
            if (watch.Ms() < 0) {
                std::fprintf(stderr, "%s: the parameter settings were not painted\n", d.name);
                return 1;
            }
            if (i > 0)
                ms.push_back(watch.Ms());
            QApplication::processEvents();
        }
        all.insert(all.end(), ms.begin(), ms.end());
        std::printf("Alt+P to the parameter settings painted, %-6s %d runs: median %.1f ms (min %.1f, max %.1f)\n",
                    d.name, runs, Median(ms), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()));
    }
    std::printf("all devices: median %.1f ms\n", Median(all));
    return 0;
}
