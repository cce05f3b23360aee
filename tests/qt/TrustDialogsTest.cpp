// The device log's paging table and the differences table in real (offscreen) windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

#include "QtTestSupport.h"
#include "document/DeviceLog.h"
#include "qt/DeviceLogModel.h"
#include "qt/TrustDialogs.h"

using namespace q318;

namespace {

// Only time, port and command vary between entries; every other field holds the same value.
document::DeviceLogEntry Entry(const char* time, const char* port, const char* command)
{
    document::DeviceLogEntry e;
    e.time = time;
    e.port = port;
    e.device = "/dev/ttyS0";
    e.command = command;
    e.deviceType = "Q318";
    e.outcome = "ok";
    e.user = "engineer";
    return e;
}

TEST(DeviceLogWindow, ShowsNewestFirstAndFiltersByPortAndText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("device-log.sqlite").toStdString();
    document::DeviceLog log(path);
    // Append returns an empty string on success and the error text otherwise.
    ASSERT_EQ(log.Append(Entry("2026-12-01T10:00:00Z", "COM1", "write-configuration")), "");
    ASSERT_EQ(log.Append(Entry("2026-12-02T10:00:00Z", "COM2", "relay on")), "");
    document::DeviceLogEntry trim = Entry("2026-12-03T10:00:00Z", "COM1", "store-zero-span");
    // asFound and asLeft mark this as the trim entry; the window shows asLeft in column 8, so
    // TrimValues{5, -2} reads "span 5, zero -2".
    trim.asFound = document::TrimValues{0, 0};
    trim.asLeft = document::TrimValues{5, -2};
    ASSERT_EQ(log.Append(trim), "");

    // ShowDeviceLog blocks until the dialog is rejected, so the callback copies its results out
    // and the checks run afterwards; -1 means the widgets were never found.
    int rows = -1, filtered = -1, found = -1;
    QString first, filteredFirst, asLeft, status, filteredStatus, foundFirst;
    qttest::WhenShown<QDialog>([&](QDialog* d) {
        auto* table = d->findChild<QTableView*>(QStringLiteral("deviceLog"));
        auto* port = d->findChild<QComboBox*>(QStringLiteral("portFilter"));
        auto* text = d->findChild<QLineEdit*>(QStringLiteral("textFilter"));
        auto* label = d->findChild<QLabel*>(QStringLiteral("logStatus"));
        // If any widget is missing, the sentinels stay as they are and the dialog is still
        // rejected, so the test ends.
        if (table && port && text && label) {
            auto* model = table->model();
            auto cell = [model](int r, int c) { return model->index(r, c).data().toString(); };
            // Rows and the count label arrive asynchronously, so the test waits for both.
            qttest::SpinUntil([&] { return model->rowCount() == 3 && label->text().contains(QStringLiteral("of")); });
            rows = model->rowCount();
            // Newest first: row 0 is the last entry appended.
            first = cell(0, 0);
            asLeft = cell(0, 8);
            status = label->text();
            // The port list is filled asynchronously as well.
            qttest::SpinUntil([&] { return port->findText(QStringLiteral("COM2")) >= 0; });
            port->setCurrentIndex(port->findText(QStringLiteral("COM2")));
            qttest::SpinUntil([&] { return model->rowCount() == 1 && label->text().startsWith(QStringLiteral("1 of")); });
            filtered = model->rowCount();
            filteredFirst = cell(0, 3);
            filteredStatus = label->text();
            // Index 0 drops the port filter. "ZERO" then finds "store-zero-span" even though the
            // letters differ in case.
            port->setCurrentIndex(0);
            text->setText(QStringLiteral("ZERO"));
            qttest::SpinUntil([&] { return model->rowCount() == 1 && cell(0, 3).startsWith(QStringLiteral("store")); });
            found = model->rowCount();
            foundFirst = cell(0, 0);
        }
        d->reject();
    });
    qt::ShowDeviceLog(nullptr, path);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(first, QStringLiteral("2026-12-03T10:00:00Z"));
    EXPECT_EQ(asLeft, QStringLiteral("span 5, zero -2"));
    EXPECT_EQ(status, QStringLiteral("3 of 3 entries"));
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(filteredFirst, QStringLiteral("relay on"));
    EXPECT_EQ(filteredStatus, QStringLiteral("1 of 3 entries"));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(foundFirst, QStringLiteral("2026-12-03T10:00:00Z"));
}

TEST(DeviceLogWindow, AnUnreadableLogSaysWhyInsteadOfRows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("device-log.sqlite").toStdString();
    // The existing comment describes the setup; the label must name the cause instead of showing
    // rows.
    QDir().mkpath(QString::fromStdString(path));  // a folder where the log should be
    QString status;
    qttest::WhenShown<QDialog>([&](QDialog* d) {
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("logStatus"))) {
            qttest::SpinUntil([&] { return label->text().contains(QStringLiteral("folder")); });
            status = label->text();
        }
        d->reject();
    });
    qt::ShowDeviceLog(nullptr, path);
    EXPECT_EQ(status, QString::fromStdString(path + ": is a folder, not the device log"));
}

// The model pages: the newest page at once, the next one when the view asks for more.
TEST(DeviceLogModel, FetchesAPageAtATimeNewestFirstAndCountsTheMatches)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With pages of 200 rows, 450 entries load as 200, then 400, then 450.
    constexpr int kEntries = 450;
    {
        // Written as an older version would have, and imported on first use.
        std::ofstream old(dir.filePath("device-log.jsonl").toStdString(), std::ios::binary);
        for (int i = 0; i < kEntries; ++i) {
            char time[32];
            // Entry i is stamped i / 60 hours and i % 60 minutes. The last one, i = 449, is hour 7
            // minute 29, the newest and row 0; i = 0 ends up at row 449.
            std::snprintf(time, sizeof time, "2026-12-01T%02d:%02d:00Z", i / 60, i % 60);
            // i % 3 == 0 gives COM3 to 150 of the 450 entries and COM1 to the other 300; only i =
            // 17 is "relay off".
            old << document::ToJsonLine(Entry(time, i % 3 == 0 ? "COM3" : "COM1", i == 17 ? "relay off" : "relay on"));
        }
    }
    qt::DeviceLogModel model(dir.filePath("device-log.sqlite").toStdString());
    qulonglong matches = 0, total = 0;
    QObject::connect(&model, &qt::DeviceLogModel::CountArrived, [&](qulonglong m, qulonglong t) {
        matches = m;
        total = t;
    });
    // Before the first SetFilter there is nothing to fetch.
    EXPECT_FALSE(model.canFetchMore({}));  // nothing asked yet
    model.SetFilter({}, {});
    // The first page and the count arrive separately, so the test waits for both.
    ASSERT_TRUE(qttest::SpinUntil([&] { return model.rowCount() > 0 && total > 0; }));
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(matches, 450u);
    EXPECT_EQ(total, 450u);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("2026-12-01T07:29:00Z"));
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    // While a page is still loading, canFetchMore stays false, so only one request is in flight at
    // a time.
    EXPECT_FALSE(model.canFetchMore({}));  // one page at a time
    ASSERT_TRUE(qttest::SpinUntil([&] { return model.rowCount() == 400; }));
    model.fetchMore({});
    ASSERT_TRUE(qttest::SpinUntil([&] { return model.rowCount() == 450; }));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.index(449, 0).data().toString(), QStringLiteral("2026-12-01T00:00:00Z"));

    // "com3" in lower case matches COM3. All 150 matches fit in one page, so there is nothing more
    // to fetch.
    model.SetFilter(QStringLiteral("com3"), {});
    // SetFilter clears the rows at once, before the new page arrives.
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(qttest::SpinUntil([&] { return model.rowCount() > 0 && matches == 150u; }));
    EXPECT_EQ(model.rowCount(), 150);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("COM3"));

    model.SetFilter({}, QStringLiteral("relay off"));
    // Only entry 17 is "relay off", so its minute is 17.
    ASSERT_TRUE(qttest::SpinUntil([&] { return model.rowCount() == 1 && matches == 1u; }));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("2026-12-01T00:17:00Z"));

    // A filter changed before the answers of the last one came: only the new one's arrive.
    int pages = 0;
    QObject::connect(&model, &qt::DeviceLogModel::PageArrived, [&](int) { ++pages; });
    matches = 0;
    model.SetFilter(QStringLiteral("COM3"), {});
    model.SetFilter(QStringLiteral("COM1"), {});
    ASSERT_TRUE(qttest::SpinUntil([&] { return matches > 0; }));
    // 300 is the COM1 count; the COM3 count never arrived.
    EXPECT_EQ(matches, 300u);
    // One page only: the first filter's page was dropped.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("COM1"));
}

TEST(DifferencesWindow, ListsEveryMemberWithBothValues)
{
    int rows = -1;
    QString member, file, device;
    qttest::WhenShown<QDialog>([&](QDialog* d) {
        if (auto* table = d->findChild<QTableWidget*>(QStringLiteral("differences"))) {
            rows = table->rowCount();
            member = table->item(1, 0)->text();
            file = table->item(1, 1)->text();
            device = table->item(1, 2)->text();
        }
        d->accept();
    });
    qt::ShowDifferences(nullptr, "Compare with Device", "The device holds a different configuration.",
                        {{"InputHigh", "10.00 V", "5.00 V"}, {"TripPoint", "60.00 %", "50.00 %"}});
    // One row per member in the given order: row 1 is TripPoint, with the file's value and then
    // the device's.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(member, QStringLiteral("TripPoint"));
    EXPECT_EQ(file, QStringLiteral("60.00 %"));
    EXPECT_EQ(device, QStringLiteral("50.00 %"));
}

}  // namespace
