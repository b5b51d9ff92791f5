# Condenses ctest's output to one line per test executable, keeping everything
# else (a failing test's output, ctest's own summary) as ctest printed it.
#
#   ctest ... | awk -v tests_dir=BUILD/tests -f ctest-summary.awk
#
# gtest_discover_tests leaves one "<exe>[1]_tests.cmake" per executable in
# tests_dir; they say which executable each test comes from.
BEGIN {
    listing = "ls " tests_dir "/*_tests.cmake 2>/dev/null"
    while ((listing | getline file) > 0) {
        exe = file
        sub(/.*\//, "", exe)
        sub(/\[[0-9]+\]_tests\.cmake$/, "", exe)
        while ((getline line < file) > 0) {
            if (line ~ /^add_test\(\[=\[/) {
                name = line
                sub(/^add_test\(\[=\[/, "", name)
                sub(/\]=\].*/, "", name)
                # A parameterised case is followed by "  # GetParam() = …";
                # ctest's lines give the name up to it.
                sub(/[ \t].*/, "", name)
                executable[name] = exe
            }
        }
        close(file)
    }
    close(listing)
}

function record(name, verdict, seconds,    exe) {
    if (name in executable) {
        exe = executable[name]
    } else {
        # A test of ours that is not a GoogleTest case: memberdb.start, say.
        exe = name
        sub(/\..*/, "", exe)
    }
    if (!(exe in passed)) {
        order[++count] = exe
        passed[exe] = 0
        failed[exe] = 0
        time[exe] = 0
    }
    if (verdict == "Passed")
        passed[exe]++
    else if (verdict == "Skipped")
        skipped[exe]++
    else
        failed[exe]++
    time[exe] += seconds
}

function summary(    i, exe, line) {
    for (i = 1; i <= count; i++) {
        exe = order[i]
        line = sprintf("%-16s %4d passed", exe, passed[exe])
        if (skipped[exe] > 0)
            line = line sprintf(", %d skipped", skipped[exe])
        if (failed[exe] > 0)
            line = line sprintf(", %d FAILED", failed[exe])
        printf "%s  (%.1f s)\n", line, time[exe]
    }
    printed = 1
}

/^ *Start +[0-9]+: / { next }

/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    name = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
    sub(/ .*/, "", name)
    seconds = $0
    sub(/ sec *$/, "", seconds)
    sub(/.* /, "", seconds)
    if ($0 ~ / Passed +[0-9.]+ sec *$/) {
        record(name, "Passed", seconds)
        next
    }
    if ($0 ~ /Skipped +[0-9.]+ sec *$/) {
        record(name, "Skipped", seconds)
        next
    }
    record(name, "Failed", seconds)
}

/tests passed, [0-9]+ tests? failed out of/ && !printed { print ""; summary() }

{ print; fflush() }
