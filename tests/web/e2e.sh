#!/usr/bin/env bash
# The end-to-end games of the test suite through the web player: the chosen
# tests of e2e_tests run with VOMARIN_E2E_WEB set, so every run of theirs goes
# through build-web/vomarin-web as well, on the folder as it was, and its exit
# code, standard output and error and every file it left (event log,
# screenshots, audio captures, settings, saves, snapshots) must be the native
# run's, byte for byte (tests/support/web_twin.h). The tests' own checks still
# run on the native results.
# Usage: tests/web/e2e.sh [NATIVE_BUILD] [WEB_BUILD]
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$(cd "${1:-build}" && pwd)
web=$(cd "${2:-build-web}" && pwd)/vomarin-web
# Graphics, text and menus, input, audio, settings and saves, system commands,
# the demo's branches (the Japanese one too), its keys, reading assists and
# snapshots, refused inputs and failing outputs, game folders as players unpack
# them (empty folders, links inside and out, FIFOs, the game beside the
# program) and the player's own folders. Left out: the desktop and the
# debugger (not headless runs), the runs killed or signalled on purpose, the
# timestamped name of a damaged settings file, the table of snapshot moments
# beyond four of them (each the same paths), and two runs sharing a data folder
# at once (they share it through a lock file each page keeps to itself).
tests=(
  'Graphics\.' 'TextScripts\.' 'InputCommands\.' 'AudioRun\.' 'Audio\.'
  'Settings\.(ValuesWritten|DateAndTime|TheStopwatch|AWineRegistry|ABrokenWine)' 'SaveFolder\.' 'DemoSettings\.'
  'Scripts\.' 'SystemCommands\.' 'Startup\.' 'Branches/Demo\.' 'Demo/MenuKeys\.' 'Demo/FastForward\.'
  'ReadSkip\.' 'AutoMode\.' 'FastForward\.'
  'Demo/SnapshotRoundTrip\..*/(street_name|street_mid_wipe|lake_settings|lake_loaded)$' 'Files/SnapshotRefused\.'
  'Outputs\.' 'Security\.' 'Lifecycle\.(SavesWithTheLongestNames|TemporariesOfAKilledEngine|TemporariesInOutputFolders)'
  'MemoryBudget\.MemoryLimitSetsTheBudget'
  'ScriptProject\.' 'GameFolders\.'
  'PlayerFiles\.(ConfigFolderAndLinksFollowOneRule|ADataFolderOthersMayWriteToIsNotUsed|AFifoInEveryPlayerFileEndsCleanly|DotDotAndAbsoluteGameNamesAreToldAsRefused)'
)
regex=$(IFS='|'; echo "^(${tests[*]})")
runs=$(mktemp)
trap 'rm -f "$runs"' EXIT
VOMARIN_E2E_WEB=$web VOMARIN_E2E_WEB_LOG=$runs ctest --test-dir "$native" -L e2e -R "$regex" -j"${VOMARIN_WEB_JOBS:-6}" \
  --timeout 600 --output-on-failure
status=$?
echo "web e2e twins: $(wc -l <"$runs") runs in $(sort -u "$runs" | wc -l) game folders: $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
