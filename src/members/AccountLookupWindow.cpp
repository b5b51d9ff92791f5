/*
 * A window with two separate forms: one finds a member's ID from a phone number or mail address,
 * the other has a temporary password sent by SMS for an ID and phone number. Each button runs its
 * handler through connectGuarded, with the context's messages. Each handler works on the
 * CustomerDb given to the constructor and reads its form's fields as typed, without trimming them.
 * Results appear either in the found-ID label or as a message from the context.
 */
#include "members/AccountLookupWindow.h"

#include "ui_AccountLookupWindow.h"

#include "common/FilteredInput.h"
#include "common/Guard.h"
#include "common/WindowStyle.h"
#include "members/AccountRecovery.h"
#include "members/SmsGateway.h"
#include "members/WindowBusy.h"

namespace vantorel {

AccountLookupWindow::AccountLookupWindow(AppContext& context, CustomerDb& db, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::AccountLookupWindow>())
    , m_ctx(context)
    , m_db(db) {
    m_ui->setupUi(this);
    for (QLabel* title : {m_ui->lookupTitleLabel, m_ui->resetTitleLabel, m_ui->foundIdLabel})
        makeTitle(title);
    installKeyFilter(m_ui->lookupPhoneField, allowOnlyDigits);
    installKeyFilter(m_ui->lookupMailField, blockKoreanInput);
    installKeyFilter(m_ui->resetIdField, allowOnlyEnglishAndNumbers);
    installKeyFilter(m_ui->resetPhoneField, allowOnlyDigits);

    makeResizableWindow(this, QSize(422, 540), Maximise::Not);

    connectGuarded(m_ui->lookupButton, &QPushButton::clicked, this, m_ctx.messages,
                   &AccountLookupWindow::lookUpId);
    connectGuarded(m_ui->temporaryPasswordButton, &QPushButton::clicked, this, m_ctx.messages,
                   &AccountLookupWindow::sendTemporaryPassword);
}

AccountLookupWindow::~AccountLookupWindow() = default;

void AccountLookupWindow::lookUpId() {
    const QString id = findUserId(m_db, m_ui->lookupPhoneField->text(), m_ui->lookupMailField->text());
    // Trimming means an answer made only of blanks is also treated as not found.
    if (id.trimmed().isEmpty())
        m_ui->foundIdLabel->setText(QStringLiteral("전화번호나 메일주소를 정확히 입력해 주세요."));
    else
        m_ui->foundIdLabel->setText(QStringLiteral("당신의 ID는 '") + id + QStringLiteral("'입니다."));
}

void AccountLookupWindow::sendTemporaryPassword() {
    const QString userId = m_ui->resetIdField->text();
    const QString phone = m_ui->resetPhoneField->text();
    TemporaryPasswordOutcome outcome;
    {
        // WindowBusy is scoped to this block, so it ends before any message below is shown.
        WindowBusy busy(this);
        // issueTemporaryPassword sends the SMS itself through this callback. The number used is
        // the phone typed in the form, not one read from the database.
        outcome = issueTemporaryPassword(m_db, userId, phone, [&](const QString& password) {
            sendSms(m_ctx.config.sms, m_ctx.clock, phone, password, QStringLiteral("Your password is "));
        });
    }
    // Each outcome shows exactly one message and returns. SmsFailed adds the gateway's error text
    // after its prefix.
    switch (outcome.kind) {
    case TemporaryPasswordOutcome::Kind::NoSuchAccount:
        m_ctx.messages.show(
            QStringLiteral("ID에 합당한 전화번호나 메일주소가 아닙니다. 확인 후 비밀번호를 수정해 주세요."));
        return;
    case TemporaryPasswordOutcome::Kind::AlreadyToday:
        m_ctx.messages.show(QStringLiteral("임시 비밀번호는 하루에 한번만 전송 받을 수 있습니다."));
        return;
    case TemporaryPasswordOutcome::Kind::Sent:
        m_ctx.messages.show(QStringLiteral(
            "임시 비밀번호가 전송되었습니다. 비밀번호로 로그인 하십시요. 그리고 비밀번호를 수정하세요."));
        return;
    case TemporaryPasswordOutcome::Kind::SmsFailed:
        m_ctx.messages.show(QStringLiteral("SMS 전송 실패: ") + outcome.smsError);
        return;
    }
}

} // namespace vantorel
