// The device log's table and the differences table in real (offscreen) windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include "QtTestSupport.h"
#include "document/DeviceLog.h"
#include "qt/TrustDialogs.h"

using namespace q318;

namespace {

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

TEST(DeviceLogWindow, ShowsNewestFirstAndFiltersByPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("device-log.jsonl").toStdString();
    document::DeviceLog log(path);
    ASSERT_EQ(log.Append(Entry("2026-12-01T10:00:00Z", "COM1", "write-configuration")), "");
    ASSERT_EQ(log.Append(Entry("2026-12-02T10:00:00Z", "COM2", "relay on")), "");
    document::DeviceLogEntry trim = Entry("2026-12-03T10:00:00Z", "COM1", "store-zero-span");
    trim.asFound = document::TrimValues{0, 0};
    trim.asLeft = document::TrimValues{5, -2};
    ASSERT_EQ(log.Append(trim), "");

    int rows = -1, filtered = -1;
    QString first, filteredFirst, asLeft;
    qttest::WhenShown<QDialog>([&](QDialog* d) {
        auto* table = d->findChild<QTableWidget*>(QStringLiteral("deviceLog"));
        auto* port = d->findChild<QComboBox*>(QStringLiteral("portFilter"));
        if (table && port) {
            rows = table->rowCount();
            first = table->item(0, 0)->text();
            asLeft = table->item(0, 8)->text();
            port->setCurrentIndex(port->findText(QStringLiteral("COM2")));
            filtered = table->rowCount();
            filteredFirst = table->item(0, 3)->text();
        }
        d->reject();
    });
    qt::ShowDeviceLog(nullptr, path);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(first, QStringLiteral("2026-12-03T10:00:00Z"));
    EXPECT_EQ(asLeft, QStringLiteral("span 5, zero -2"));
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(filteredFirst, QStringLiteral("relay on"));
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
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(member, QStringLiteral("TripPoint"));
    EXPECT_EQ(file, QStringLiteral("60.00 %"));
    EXPECT_EQ(device, QStringLiteral("50.00 %"));
}

}  // namespace
