/*
 * Turns a start-up failure into two texts, the cause and what to do. KeysOf picks the pair of text
 * keys for the kind, and DescribeStartupFailure fills in the fields that kind uses. A new kind
 * needs a case in both switches, since a kind without one ends up with the texts for a script that
 * is too large.
 */
#include "app/player/startup_failure.h"

namespace {

struct Keys {
    UiText cause, whatToDo;
};

Keys KeysOf(StartupFailureKind kind) {
    switch (kind) {
        case StartupFailureKind::NoGame:
            return {UiText::StartNoGameCause, UiText::StartNoGameFix};
        case StartupFailureKind::NoIniInFolder:
            return {UiText::StartNoIniCause, UiText::StartNoIniFix};
        case StartupFailureKind::SeveralInis:
            return {UiText::StartSeveralInisCause, UiText::StartSeveralInisFix};
        case StartupFailureKind::IniUnreadable:
            return {UiText::StartIniUnreadableCause, UiText::StartIniUnreadableFix};
        case StartupFailureKind::NoArchiveNamed:
            return {UiText::StartNoArchiveNamedCause, UiText::StartNoArchiveNamedFix};
        case StartupFailureKind::ArchiveMissing:
            return {UiText::StartArchiveMissingCause, UiText::StartArchiveMissingFix};
        case StartupFailureKind::ArchiveDamaged:
            return {UiText::StartArchiveDamagedCause, UiText::StartArchiveDamagedFix};
        case StartupFailureKind::ScriptTooLarge:
            // Leaves the switch for the return below, so the function has a value on every path.
            break;
    }
    return {UiText::StartScriptTooLargeCause, UiText::StartScriptTooLargeFix};
}

}  // namespace

StartupFailureTexts DescribeStartupFailure(UiLanguage language, const StartupFailure& f) {
    // The arguments are matched by position, so their order here must agree with the text tables.
    const Keys k = KeysOf(f.kind);
    // Each text takes the same arguments in every language, in this order.
    switch (f.kind) {
        case StartupFailureKind::NoGame:
        case StartupFailureKind::IniUnreadable:
        case StartupFailureKind::NoIniInFolder:
            // The advice for these kinds names no file and takes no arguments.
            return {UiFormat(language, k.cause, {f.path}), UiFormat(language, k.whatToDo)};
        case StartupFailureKind::SeveralInis:
            return {UiFormat(language, k.cause, {f.path, f.detail}),
                    UiFormat(language, k.whatToDo)};
        // The advice here takes the game folder, while the cause takes the .ini's path.
        case StartupFailureKind::NoArchiveNamed:
            return {UiFormat(language, k.cause, {f.path}),
                    UiFormat(language, k.whatToDo, {f.folder})};
        case StartupFailureKind::ArchiveMissing:
        case StartupFailureKind::ArchiveDamaged:
            // The cause names both archive and folder; the advice repeats only the archive.
            return {UiFormat(language, k.cause, {f.archive, f.folder}),
                    UiFormat(language, k.whatToDo, {f.archive})};
        case StartupFailureKind::ScriptTooLarge:
            break;
    }
    return {UiFormat(language, k.cause, {f.archive, f.detail}), UiFormat(language, k.whatToDo)};
}

std::string StartupFailureBoxText(UiLanguage language, const StartupFailure& failure) {
    StartupFailureTexts t = DescribeStartupFailure(language, failure);
    // Two line breaks leave one empty line between the parts.
    return t.cause + "\n\n" + t.whatToDo;
}

StartupFailure FolderFailure(const std::string& folder, int inis, const std::string& names) {
    StartupFailure f;
    // Only a count of zero selects NoIniInFolder; with 3 files the kind is SeveralInis, and its
    // cause lists the names kept in detail.
    f.kind = inis == 0 ? StartupFailureKind::NoIniInFolder : StartupFailureKind::SeveralInis;
    // The cause texts for both kinds read path, so the folder goes there as well as into folder.
    f.path = folder;
    f.folder = folder;
    f.detail = names;
    return f;
}
