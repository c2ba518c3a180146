/*
 * Turns the result of a game check into text for the player. StartupFailureOf maps the problem to
 * a start-up failure and fills in the names that go with it. The two text functions build on it
 * and differ when it returns none: one gives an empty line, the other general advice.
 */
#include "app/game_check_texts.h"

std::optional<StartupFailure> StartupFailureOf(const GameCheck& c, const std::string& shown) {
    StartupFailure f;
    // The check fills location only once a .ini was located, so a missing folder, or one with no
    // .ini or several, is reported under the path passed in.
    f.path = c.location.iniPath.empty() ? shown : c.location.iniPath;
    f.folder = c.location.baseDirectory.empty() ? shown : c.location.baseDirectory;
    f.archive = c.archiveName;
    switch (c.problem) {
        case GameProblem::None:
            return std::nullopt;
        case GameProblem::NotThere:
            f.kind = StartupFailureKind::IniUnreadable;
            break;
        case GameProblem::NoIni:
            f.kind = StartupFailureKind::NoIniInFolder;
            break;
        case GameProblem::SeveralInis:
            f.kind = StartupFailureKind::SeveralInis;
            // The names a.ini and b.ini give "a.ini, b.ini".
            for (const std::string& n : c.inis) f.detail += (f.detail.empty() ? "" : ", ") + n;
            break;
        case GameProblem::NoArchiveNamed:
            f.kind = StartupFailureKind::NoArchiveNamed;
            break;
        case GameProblem::ArchiveMissing:
            f.kind = StartupFailureKind::ArchiveMissing;
            break;
        case GameProblem::ArchiveUnreadable:
            f.kind = StartupFailureKind::ArchiveDamaged;
            break;
    }
    return f;
}

std::string GameProblemLine(UiLanguage l, const GameCheck& c, const std::string& shown) {
    std::optional<StartupFailure> f = StartupFailureOf(c, shown);
    if (!f) return {};
    StartupFailureTexts t = DescribeStartupFailure(l, *f);
    return t.cause + " " + t.whatToDo;
}

std::string StartFailureBoxText(UiLanguage l, const GameCheck& c, const std::string& iniPath,
                                const std::string& title) {
    const std::string head = UiFormat(l, UiText::LibraryStartFailed, {title}) + "\n";
    if (std::optional<StartupFailure> f = StartupFailureOf(c, iniPath))
        return head + StartupFailureBoxText(l, *f);
    // The heading already ends its line; this second newline leaves a blank one before the advice.
    return head + "\n" + UiFormat(l, UiText::LibraryStartUnknownFix);
}
