/*
 * Answers --help, --version or --diagnostics and exits before any QApplication exists; otherwise
 * prepares the application and returns the exit code of the run from the login window.
 */
#include "app/Program.h"
#include "common/MessageBoxes.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = vantorel::answerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    // Comes before runProgram, whose folders are named after the application's name that this
    // sets.
    vantorel::prepareApplication();

    vantorel::MessageBoxes messages;
    vantorel::SystemClock clock;
    return vantorel::runProgram(messages, clock, vantorel::Config::fromBuild());
}
