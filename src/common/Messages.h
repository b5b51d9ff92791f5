#pragma once

#include <QString>

#include <functional>

namespace vantorel {

// Every modal message box of the program, and the application's standard error
// box, go through one of these. The program shows real boxes; tests record.
class Messages {
public:
    virtual ~Messages() = default;

    // A modal box with the text and one OK button.
    virtual void show(const QString& text) = 0;

    // The application's standard error box, for errors no handler caught.
    virtual void standardError(const QString& text) = 0;

    // Asks where to save a file, offering the name (its suffix says the file's
    // type); empty when the member cancels.
    virtual QString saveFileName(const QString& suggestedName) = 0;

    // A box for a failure that may repeat, shown without holding up the program
    // (so that boxes never open inside one another); closed runs once the member
    // has closed it. Where nothing can stay open, it is shown as show() is.
    virtual void openNotice(const QString& /*kind*/, const QString& text, std::function<void()> closed) {
        show(text);
        closed();
    }

    // Replaces the text of the kind's open notice.
    virtual void updateNotice(const QString& /*kind*/, const QString& /*text*/) {}
};

} // namespace vantorel
