// The resident memory of this process and every process below it (the web
// engine's zygote, renderer and GPU processes), as a user's process monitor
// adds it up: the sum of their VmRSS, in MB.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <unistd.h>

namespace agendo::ui::bench {

inline double familyResidentMegabytes()
{
    QMap<qint64, qint64> parentOf;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) parentOf.insert(pid, fields[1].toLongLong());
    }
    QSet<qint64> family{qint64(getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            if (!family.contains(it.value()) || family.contains(it.key())) continue;
            family.insert(it.key());
            grew = true;
        }
    }
    qint64 kilobytes = 0;
    for (qint64 pid : family) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) kilobytes += line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return double(kilobytes) / 1024;
}

}  // namespace agendo::ui::bench
