/*
 * Sign-up window that takes a member through an ID check, an SMS code request, code entry and the
 * final insert, each started by its own guarded button. The steps share state through m_idChecked,
 * m_sentCode and m_phoneVerified: sendCode refuses until the ID was checked, verifyCode compares
 * against the stored code, and signUp inserts only once the code matched.
 */
#include "members/SignUpWindow.h"

#include "ui_SignUpWindow.h"

#include "common/Error.h"
#include "common/FilteredInput.h"
#include "common/Guard.h"
#include "common/WindowStyle.h"
#include "memberdb/CustomerDb.h"
#include "members/DeviceKey.h"
#include "members/SignUp.h"
#include "members/SmsGateway.h"
#include "members/WindowBusy.h"

#include <QFile>

namespace vantorel {

namespace {

// One of the agreement texts kept among the program's resources; a member who
// cannot read one is told so rather than shown an empty box to agree to.
QString agreement(const char* name) {
    // The name is appended to a resource path, so the texts come from the program's embedded
    // resources rather than the disk.
    QFile file(QStringLiteral(":/members/agreements/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("약관 내용을 불러오지 못했습니다 (%1: %2). 프로그램을 다시 설치하거나 "
                              "고객센터에 문의해 주십시오.")
            .arg(file.fileName(), file.errorString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

SignUpWindow::SignUpWindow(AppContext& context, CustomerDb& db, const DeviceKey& deviceKey, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::SignUpWindow>())
    , m_ctx(context)
    , m_db(db)
    , m_deviceKey(deviceKey) {
    m_ui->setupUi(this);
    makeTitle(m_ui->titleLabel);
    installKeyFilter(m_ui->nameField, allowOnlyLettersAndHangul);
    installKeyFilter(m_ui->idField, allowOnlyEnglishAndNumbers);
    installKeyFilter(m_ui->passwordField, allowOnlyEnglishAndNumbers);
    installKeyFilter(m_ui->mailField, blockKoreanInput);
    installKeyFilter(m_ui->phoneField, allowOnlyDigits);
    installKeyFilter(m_ui->codeField, allowOnlyDigits);
    m_ui->termsText->setPlainText(agreement("terms-of-use.txt"));
    m_ui->privacyText->setPlainText(agreement("privacy-policy.txt"));
    m_ui->commerceText->setPlainText(agreement("e-commerce-terms.txt"));

    makeResizableWindow(this, QSize(475, 752), Maximise::Not);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->checkIdButton, &QPushButton::clicked, this, messages, &SignUpWindow::checkId);
    connectGuarded(m_ui->sendCodeButton, &QPushButton::clicked, this, messages, &SignUpWindow::sendCode);
    connectGuarded(m_ui->verifyCodeButton, &QPushButton::clicked, this, messages, &SignUpWindow::verifyCode);
    connectGuarded(m_ui->signUpButton, &QPushButton::clicked, this, messages, &SignUpWindow::signUp);
}

SignUpWindow::~SignUpWindow() = default;

QString SignUpWindow::mailAddress() const {
    const QComboBox* domain = m_ui->mailDomainBox;
    // Index 0 of the domain box stands for no domain, so the field is used as typed; any other
    // entry is appended after "@".
    return formMailAddress(m_ui->mailField->text(),
                           domain->currentIndex() == 0 ? QString() : domain->currentText());
}

void SignUpWindow::refuse(const QString& message, QWidget* focus) {
    m_ctx.messages.show(message);
    // A null focus, as for the agreement and throttle refusals, only shows the message.
    if (focus)
        focus->setFocus();
}

void SignUpWindow::checkId() {
    if (isUserIdTaken(m_db, m_ui->idField->text())) {
        m_ctx.messages.show(QStringLiteral("같은 아이디가 존재 합니다. 다른아이디를 넣으세요."));
        return;
    }
    m_ctx.messages.show(QStringLiteral("가입이 가능합니다.!"));
    // Only a free ID sets the flag; a taken one leaves it as it was, so an earlier success still
    // counts.
    m_idChecked = true;
}

void SignUpWindow::sendCode() {
    Ui::SignUpWindow& ui = *m_ui;
    // Checks run in form order and stop at the first failure: name, ID of at least five
    // characters, the ID check, password of at least four, mail address, all three agreements,
    // then the phone's length.
    if (ui.nameField->text().trimmed().isEmpty())
        return refuse(QStringLiteral("이름을 입력 하셔야 합니다.~~"), ui.nameField);
    if (ui.idField->text().trimmed().size() < 5)
        return refuse(QStringLiteral("아이디는 5자리 이상을 입력하셔야 합니다."), ui.idField);
    if (!m_idChecked)
        return refuse(QStringLiteral("아이디 가능 여부를 확인 하셔야 합니다."), ui.idField);
    if (ui.passwordField->text().trimmed().size() < 4)
        return refuse(QStringLiteral("비밀번호는 4자리 이상을 입력하셔야 합니다."), ui.passwordField);
    if (!isValidMailAddress(mailAddress()))
        return refuse(QStringLiteral("E-Mail 주소는 정확해야 합니다. 정확히 입력해 주세요."), ui.mailField);
    if (!ui.termsAgreeButton->isChecked() || !ui.privacyAgreeButton->isChecked() ||
        !ui.commerceAgreeButton->isChecked())
        return refuse(QStringLiteral("각 항에 동의를 하셔야 인증이 가능합니다."), nullptr);
    const QString phone = ui.phoneField->text();
    // Trimming applies only to the length test; the untrimmed text is what is looked up, throttled
    // and sent.
    if (phone.trimmed().size() != 11)
        return refuse(QStringLiteral("정확한 전화번호를 입력해 주세요."), ui.phoneField);
    if (isPhoneRegistered(m_db, phone)) {
        m_ctx.messages.show(
            QStringLiteral("이 전화번호는 이미 등록되어 있습니다. 회원 아이디 찾기로 이동해 주세요."));
        // A known phone ends the sign-up here: the signal hands the member over to the lookup and
        // the window closes.
        emit lookupRequested();
        close();
        return;
    }
    m_requestingDevice = m_deviceKey.read();
    // Recorded before the send, in the same statement that decides: a second
    // window asking while this one waits for the gateway is refused.
    if (!claimCodeRequest(m_db, m_ctx.clock.now(), phone, m_requestingDevice))
        return refuse(QStringLiteral("인증 요청은 5분에 한 번만 가능합니다."), nullptr);

    // A new code replaces the previous one before the send, so after this request an older code no
    // longer verifies.
    m_sentCode = generateSixDigitCode();
    QString outcome;
    {
        WindowBusy busy(this);
        try {
            sendSms(m_ctx.config.sms, m_ctx.clock, phone, m_sentCode,
                    QStringLiteral("Your verification code is "));
            outcome = QStringLiteral(
                "인증코드가 전송 되었습니다. 확인후 인증코드를 입력하여 인증확인을 완료 하세요.");
        } catch (const Error& e) {
            outcome = QStringLiteral("SMS 전송 실패: ") + e.text();
        }
    }
    m_ctx.messages.show(outcome);
    // The five fields become read-only whichever way the send went, so the inserted member matches
    // what the code was requested for.
    for (QLineEdit* locked : {ui.phoneField, ui.nameField, ui.idField, ui.passwordField, ui.mailField})
        locked->setReadOnly(true);
    ui.codeField->setFocus();
}

void SignUpWindow::verifyCode() {
    const QString typed = m_ui->codeField->text();
    // An empty entry is refused first, which also keeps it from matching the empty m_sentCode
    // before any code was sent.
    if (typed.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("인증 코드를 입력하세요."));
        return;
    }
    if (typed != m_sentCode) {
        m_ctx.messages.show(QStringLiteral("인증 코드가 일치하지 않습니다."));
        return;
    }
    m_ctx.messages.show(QStringLiteral("인증 성공! 가입 가능합니다. "));
    m_phoneVerified = true;
}

void SignUpWindow::signUp() {
    if (!m_phoneVerified) {
        m_ctx.messages.show(QStringLiteral("인증을 하신후 가입이 가능합니다. 전화번호 인증을 해주세요."));
        return;
    }
    insertMember();
}

void SignUpWindow::insertMember() {
    const Ui::SignUpWindow& ui = *m_ui;
    try {
        // The values are read from the fields again; after a code request those fields are
        // read-only.
        insertCustomer(m_db, {ui.nameField->text(), ui.idField->text(), ui.passwordField->text(),
                              ui.phoneField->text(), mailAddress()});
    } catch (const Error& e) {
        m_ctx.messages.show(QStringLiteral("회원가입 실패:") + e.text());
        return;
    }
    m_ctx.messages.show(QStringLiteral("가입이 완료되었습니다.!!~~"));
    // signedUp is emitted only after the insert succeeded; on an Error the window stays open with
    // its message.
    emit signedUp();
    close();
}

} // namespace vantorel
