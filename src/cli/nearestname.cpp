// SPDX-License-Identifier: MIT
#include "cli/nearestname.h"

#include <algorithm>
#include <vector>

namespace tessarom::cli {

int editDistance(const QString& a, const QString& b)
{
    const auto n = static_cast<std::size_t>(a.size());
    const auto m = static_cast<std::size_t>(b.size());
    // Three rows of the table: the one two back is needed for a swap.
    std::vector<int> older(m + 1), previous(m + 1), row(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= m; ++j) {
            const QChar ai = a[static_cast<qsizetype>(i - 1)];
            const QChar bj = b[static_cast<qsizetype>(j - 1)];
            const int cost = ai == bj ? 0 : 1;
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && ai == b[static_cast<qsizetype>(j - 2)] &&
                a[static_cast<qsizetype>(i - 2)] == bj)
                row[j] = std::min(row[j], older[j - 2] + 1);
        }
        std::swap(older, previous);
        std::swap(previous, row);
    }
    return previous[m];
}

namespace {

// Every name of `names` that `given` begins, once each.
QStringList begunNames(const QString& given, const QStringList& names)
{
    QStringList begun;
    for (const QString& name : names)
        if (given.size() >= 2 && name.startsWith(given) && !begun.contains(name))
            begun << name;
    return begun;
}

} // namespace

QString nearestName(const QString& given, const QStringList& names)
{
    if (given.isEmpty())
        return {};
    QString best;
    int bestDistance = 0;
    bool tie = false;
    for (const QString& name : names) {
        const int distance = editDistance(given, name);
        const int allowed = name.size() >= 6 ? 2 : 1;
        if (distance > allowed || distance >= given.size())
            continue;
        if (best.isEmpty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance && name != best) {
            tie = true;
        }
    }
    if (!best.isEmpty())
        return tie ? QString() : best;
    const QStringList begun = begunNames(given, names);
    return begun.size() == 1 ? begun.first() : QString();
}

QStringList nearestNames(const QString& given, const QStringList& names)
{
    // A beginning is taken before a misspelling: "depfile-m" is short for "depfile-missing"
    // more likely than a slip from "depfile". Several names begun are all offered; within an
    // edit of two names alike there is no telling which was meant.
    if (QStringList begun = begunNames(given, names); !begun.isEmpty())
        return begun;
    const QString nearest = nearestName(given, names);
    return nearest.isEmpty() ? QStringList() : QStringList{nearest};
}

QString didYouMean(const QStringList& names, const QString& prefix)
{
    if (names.isEmpty())
        return {};
    QString text = QStringLiteral("did you mean ");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        text += QStringLiteral("'%1%2'").arg(prefix, names[i]);
    }
    return text + QLatin1Char('?');
}

} // namespace tessarom::cli
