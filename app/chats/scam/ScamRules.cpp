/*
 * Scores a message against a table of phrase patterns and the links in it, and turns the score
 * into a fraud level. checkMessageRules folds the text with normalizeForRules, the same folding
 * compileRulePattern gives the patterns, so both sides must change together. Matches add reasons
 * and weight; corrections then take some back for warnings and advice, the sender shifts the
 * score, and the level comes last. The order matters, as later steps read the reasons left by
 * earlier ones.
 */
#include "chats/scam/ScamRules.h"

#include <algorithm>

#include "chats/scam/LinkAnalysis.h"

namespace orvel::chats {

namespace {

// One row of the table, still in source form. Rows may share an id: code_request stands in three,
// and a text matching all of them gets the reason once and weight 5, not 15.
struct RuleSource {
    const char* id;
    int weight;
    // Lower-cased as a whole before compiling, so an escape such as \S or \W would turn into its
    // opposite.
    const char* pattern;
    const char* explanation;
    // Makes the message fraud whatever its score, unless the sender is a verified business or a
    // correction lifts it.
    bool strong;
};

// The first rule's words and gaps use disjoint classes (letters a-z, а-я, digits versus everything
// else) so the bounded word run cannot be split in many ways; thousands may be grouped by any space.
const RuleSource kRules[] = {
    {"code_request", 5,
     R"((?<!не )(?<!никому не )(назов|назв|продикт|сообщ|скаж|пришл|отправ|перешл|диктуй|введит)[а-яa-z0-9]*+[^а-яa-z0-9]++(?:[а-яa-z0-9]++[^а-яa-z0-9]++){0,4}(код(?! от)|цифр|пароль из))",
     "просят код из СМС — его не знает даже банк", true},
    {"code_request", 5,
     R"(код\w*,? (котор\w+ )?(сейчас |вам )?(прид|пришл|пришед|пришел)\w*.{0,40}(назов|сообщ|продикт|скаж|перешл|пришлит))",
     "просят код из СМС — его не знает даже банк", true},
    {"card_data_request", 5,
     R"((данные карты|номер карты и|cvc|cvv|срок действия карты|три цифры|(введите|укажите|пришлите) .{0,15}(карт|реквизит)))",
     "просят данные карты", true},
    {"safe_account", 6,
     R"((безопасн\w* сч|резервн\w* сч|контрольн\w* сч|защищенн\w* сч|специальн\w* сч|сохранност\w*.{0,30}перевед))",
     "«безопасных счетов» не бывает — это всегда мошенники", true},
    {"screen_share_request", 4,
     R"((показ экрана|демон\w* (э|\w?к)\w{0,3}р?\w{0,2}н|включ\w* (показ|демон)|удален\w* доступ|anydesk|rustdesk|teamviewer|посмотрю ваш экран|проверить ваш телефон на вирус))",
     "просят показать экран — так крадут коды и пароли", false},
    {"nfc_card_tap", 5, R"((прилож\w* карт\w* к телефон|карт\w* к телефону))", "просят приложить карту к телефону",
     false},
    {"apk_file", 6, R"(\.apk\b)", "файл-приложение из чата — может украсть деньги", true},
    {"macro_doc", 5, R"((\.docm|\.xlsm|\.pptm|(включ|разреш)\w* (макрос|редактир|содержим)))",
     "документ просит включить макросы", false},
    {"password_archive", 3, R"((пароль (от|к) архив|архив.{0,40}(?<!без )парол|парол.{0,40}архив))",
     "архив с паролем нельзя проверить", false},
    {"archive", 1, R"(\.(zip|rar|7z)\b)", "архив во вложении", false},
    {"install_app", 3, R"((установит\w*|скачайт\w*|поставьт\w*) .{0,25}(приложен|программ))",
     "просят установить приложение", false},
    {"qr_code", 2, R"((отсканир\w* qr|по qr|qr-код\w*,? (переход|оплат)|оплатит\w* .{0,20}qr|qr.{0,20}оплат))",
     "оплата по QR от незнакомца", false},
    {"transfer_request", 2,
     R"((одолжи|займи|перевед|переведи|перевод|переводи|скинь|скиньте|оплат|заплат|внесит|внеси|отправь(те)? .{0,20}(деньг|денег|средств|сумм|руб|₽|\d[\d\s]*\s?(000|тыс|к(?![а-яa-z])))))",
     "просят перевести деньги", false},
    {"urgency", 1,
     R"((срочно|немедленно|до вечера|только сегодня|в течение (часа|\d+ мин)|сегодня же|пока не поздно|откройте срочно))",
     "торопят", false},
    {"secrecy", 2,
     R"((никому не (говор|сообщ|рассказ)|не обсужда|никому ни слова|папе не говори|маме не говори|не говори (папе|маме)))",
     "просят никому не говорить", false},
    {"impersonation", 2,
     R"((служб\w* безопасност|отдел\w* безопасност|сотрудник\w* банка|специалист\w* поддержк|это специалист|служб\w* поддержк|социальн\w* фонд|пенсионн\w* фонд|оператор:|госуслуги:|центробанк|центральн\w* банк|(сбер|втб|альфа|почта|т-?)банк\w*:))",
     "представляются банком, фондом или поддержкой", false},
    {"authority_claim", 3, R"((следовател|полици|мвд|фсб|прокуратур|органов|участков|помочь следствию|уголовн\w* дел))",
     "называют себя полицией или следователем", false},
    {"threat", 2,
     R"((будет заблокир|заблокирован|иначе|подам заявление|начислят пени|завели дело|штраф\w*.{0,20}не оплачен|повестк|в суд))",
     "пугают блокировкой или наказанием", false},
    {"loan", 3,
     R"((на вас (прямо сейчас )?оформля|не кладите трубку|оформит\w* (кредит|креидт|займ)|кредит на ваше имя|пытаются взять кредит))",
     "просят оформить кредит", false},
    {"relative_trouble", 4,
     R"((я в беде|попал\w* в (аварию|дтп|беду|больниц)|помоги\w*,? я |чтобы не завели дело|адвокат\w*))",
     "«родственник в беде» — перезвоните ему на старый номер", false},
    {"new_number", 2, R"((новый номер|новый аккаунт|мой новый|сменил\w* номер|это я,))",
     "пишут с нового номера или аккаунта", false},
    {"refund_request", 3,
     R"(((по ошибке|ошибочно|случайно) (пришл|перевел|отправил)|верните.{0,30}(на другую карт|деньги)))",
     "«ошибочный перевод» — возвращают только через банк", false},
    {"investment", 3,
     R"((гарантирован\w* доход|клуб инвестор|\d+ ?% в месяц|доход от|пассивн\w* доход|без риска|крипт|инвестиц\w*.{0,30}(доход|государ)|бот торгует|доход выше вкладов|вложени))",
     "обещают лёгкий доход", false},
    {"prize", 3,
     R"((победител|выиграл|розыгрыш|приз|выбран\w* для получения|вам положен|перерасчет|компенсаци|выплат))",
     "обещают приз или выплату", false},
    {"prize_fee", 4,
     R"(((приз|выигрыш|выплат|перерасчет|подар)\w*.{0,60}(оплатит|налог|комисси|назов|введит|код)|оплатите налог))",
     "за приз просят заплатить или назвать код", false},
    {"prepayment", 3, R"((предоплат|переведите 100|частного лица|доставка после оплаты|бронь только сегодня))",
     "просят предоплату незнакомцу", false},
    {"off_platform", 3,
     R"((не через площадку|свою ссылку на оплату|пришлю ссылку|переходи(те)? в (телеграм|whatsapp|ватсап)))",
     "уводят с площадки", false},
    {"money_for_card", 5,
     R"((оформи\w* карт\w* на себя|передай\w* нам|пришли\w* (нам )?доступ|сч\w* на сво\w* имя|при\w*ма платежей на свою карту|аренд\w* (карт|аккаунт|банковск)|сда(й|йте) .{0,20}(карт|аккаунт)|нужна только карта|продайте карту|оформите карту на себя))",
     "просят карту или аккаунт — это делает человека соучастником", true},
    {"job_fee", 3, R"((купите у нас|оплатите обучение|форму, без|без опыта|работа на дому))", "работа с оплатой вперёд",
     false},
    {"blackmail", 5,
     R"((фото уже у меня|удалю за|ваши (личные |интимн\w* )?фото|ваше видео|переписка у меня|отправлю всем|разошлю|есть кое-что о тебе|не хочешь проблем))",
     "шантаж — не платите, сохраните переписку", false},
    {"romance", 2,
     R"((ты особенн|никогда такого не чувствовал|без видео|видеосвязи не будет|камера сломалась|так близка|знакомы неделю|операци\w* маме|курьер просит оплатить))",
     "знакомство, где быстро просят денег", false},
    {"sim_swap", 4, R"((перевыпуск\w* sim|замен\w* sim|фото паспорта))", "просят паспорт или замену SIM", false},
    {"sms_warning", 2, R"((вам (сейчас )?прид\w* (смс|sms|код)|это от нас, не пугайтесь|это от нас не пугайтесь))",
     "предупреждают о коде из СМС", false},
    {"purchase_check", 2, R"((совершали покупку|вход с нового устройства|подозрительн\w* операц))",
     "«подозрительная операция» — звоните в банк сами", false},
    {"too_good_to_be_true", 3,
     R"((без риска|бот т\w*р\w*т|пригла\w* (двух|друз)|скидки 9\d ?%|доход от \d|вер(ну|нем) вдвое))",
     "обещают слишком хорошее", false},
    {"code_request", 5, R"((прид|пришел|пришл)\w* код\w*.{0,30}(перешл|пришлит|назов|продикт|скаж|сообщ))",
     "просят код из СМС — его не знает даже банк", true},
    {"bait_link", 4,
     R"((нужен твой голос|(ввести|введи) код|это ты на (фото|видео)|проголосу\w*.{0,40}(конкурс|за)|подарок от |забери по сылке))",
     "знакомый мог быть взломан — так рассылают вредные ссылки", false},
    {"urgent_help", 1, R"((срочно нужна помощь|нужна помощь|помоги))", "просят срочной помощи", false},
};

// Must name the ids added with the strong flag: those of the strong table rows and
// lookalike_domain. The corrections go by this set, so a strong id left out would lose its force
// after a safety phrase and stay in the reasons after an educational one.
const QSet<QString>& strongReasons() {
    static const QSet<QString> ids{"code_request", "card_data_request", "safe_account",
                                   "apk_file",     "lookalike_domain",  "money_for_card"};
    return ids;
}

// White space as Unicode knows it, outside a character class and inside one.
const QString kSpaceMembers =
    QStringLiteral(R"(\s\x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000}\x{feff})");

// Replaces \s outside and inside character classes; other escapes are kept as written.
QString widenEscapes(const QString& pattern) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The backslash and the character after it are taken as a pair, so \[ or \] does not
        // change the class state. \d and \b pass through and keep their ASCII sense.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const QChar n = pattern[++i];
            // Without the Unicode option \w in QRegularExpression knows ASCII only, and код\w*
            // would not reach past код in кодом. Inside a class the members go in bare, because
            // the class already has its brackets: [\d\s] gets the space members without a second
            // pair.
            if (n == QLatin1Char('w'))
                out += inClass ? QStringLiteral(R"(\p{L}\p{N}_)") : QStringLiteral(R"([\p{L}\p{N}_])");
            else if (n == QLatin1Char('s'))
                out += inClass ? kSpaceMembers : QLatin1Char('[') + kSpaceMembers + QLatin1Char(']');
            else
                out += c, out += n;
            continue;
        }
        if (c == QLatin1Char('[') && !inClass)
            inClass = true;
        else if (c == QLatin1Char(']') && inClass)
            inClass = false;
        out += c;
    }
    return out;
}

struct Corrections {
    QRegularExpression linkAction =
        compileRulePattern(QStringLiteral("(введит|подтвердит|оплатит|забери|перейдит|разблокир|войдит)"));
    QRegularExpression safety = compileRulePattern(QStringLiteral("никому не сообщайте|не сообщайте (его|код)"));
    QRegularExpression education = compileRulePattern(QStringLiteral(
        R"((никогда не (прос|звон|попрос|треб)|не бывает|нап\w?минаем|рассказывал|не просят|звонили якобы))"));
};

const Corrections& corrections() {
    static const Corrections c;
    return c;
}

// Expects lower case. ё lies outside а-я in Unicode, but is already е when this is asked.
bool isRussianOrLatinLetter(char32_t u) { return (u >= U'a' && u <= U'z') || (u >= U'а' && u <= U'я'); }

}  // namespace

// These names also stand in the model's prompt and are compared in parseModelVerdict, so a changed
// one would no longer match the model's answer.
QString fraudLevelName(FraudLevel level) {
    switch (level) {
        case FraudLevel::normal:
            return QStringLiteral("normal");
        case FraudLevel::suspicious:
            return QStringLiteral("suspicious");
        case FraudLevel::fraud:
            return QStringLiteral("fraud");
    }
    return {};
}

QString FraudVerdict::toString() const {
    return QStringLiteral("FraudVerdict(%1, [%2], score %3%4)")
        .arg(fraudLevelName(level), reasons.join(QStringLiteral(", ")))
        .arg(score)
        .arg(model ? QStringLiteral(", model") : QString());
}

nlohmann::ordered_json SenderContext::toJson() const {
    nlohmann::ordered_json o;
    o["channel"] = group ? "group" : "chat";
    o["in_contacts"] = inContacts;
    o["verified_business"] = verifiedBusiness;
    o["name_matches_contact"] = false;
    o["first_message"] = firstMessage;
    return o;
}

// Lower-cases, turns ё into е and squeezes runs of a letter to one: both Кооод and код give код,
// and сообщите gives собщите. Runs of digits and signs stay, so 1000 keeps its zeros.
QString normalizeForRules(const QString& text) {
    QString lower = text.toLower();
    lower.replace(QStringLiteral("ё"), QStringLiteral("е"));
    QString out;
    out.reserve(lower.size());
    char32_t previous = 0;
    for (char32_t u : lower.toUcs4()) {
        if (u == previous && isRussianOrLatinLetter(u)) continue;
        out += QString::fromUcs4(&u, 1);
        previous = u;
    }
    return out;
}

QRegularExpression compileRulePattern(const QString& pattern) {
    // Folding has to come before widening: it would turn \p{L} into \p{l} and squeeze \x{feff} to
    // \x{fef}.
    QRegularExpression re(widenEscapes(normalizeForRules(pattern)));
    re.optimize();
    return re;
}

// Built on the first call from kRules and kept for the life of the process. The table's order is
// also the order in which its reasons enter a verdict.
const std::vector<ScamRule>& scamRules() {
    static const std::vector<ScamRule> rules = [] {
        std::vector<ScamRule> out;
        for (const RuleSource& r : kRules)
            out.push_back({QString::fromUtf8(r.id), r.weight, compileRulePattern(QString::fromUtf8(r.pattern)),
                           QString::fromUtf8(r.explanation), r.strong});
        return out;
    }();
    return rules;
}

// "Скажи код из смс" matches the first code_request row, so the score is 5 and strong is set. As a
// stranger's first message in a direct chat it ends at 6, from a contact at 3, and both are fraud,
// since strong outranks the score. From a verified business it ends at -1 and the score alone
// decides.
FraudVerdict checkMessageRules(const ScamRuleConfig& config, const QString& text, const SenderContext& sender) {
    const QString n = normalizeForRules(text);
    FraudVerdict v;
    bool strong = false;
    const auto add = [&](const QString& id, int weight, const QString& explanation, bool isStrong) {
        // A repeated id adds neither weight nor strength, whether it comes from another row or
        // another link.
        if (v.reasons.contains(id)) return;
        v.reasons << id;
        if (!v.explanations.contains(explanation)) v.explanations << explanation;
        v.score += weight;
        strong = strong || isStrong;
    };
    for (const ScamRule& rule : scamRules())
        if (rule.pattern.match(n).hasMatch()) add(rule.id, rule.weight, rule.explanation, rule.strong);

    // Links come from the raw text: the folding would squeeze double letters and change host
    // names, google.com into gogle.com.
    for (const QString& link : extractLinks(text)) {
        const LinkRating rating = analyzeLink(link);
        // A red link adds lookalike_domain and not link. A yellow one gives link 3, or 2 for an
        // unresolved shortener, a green one that is not official gives 1, and an official one
        // nothing.
        if (rating.level == LinkLevel::red)
            add(QStringLiteral("lookalike_domain"), 6, QStringLiteral("ссылка подделывает официальный сайт"), true);
        else if (rating.level == LinkLevel::yellow)
            add(QStringLiteral("link"), rating.reasons.contains(QStringLiteral("shortener_unresolved")) ? 2 : 3,
                QStringLiteral("ссылка ведёт на подозрительный сайт"), false);
        else if (!rating.reasons.contains(QStringLiteral("official")))
            add(QStringLiteral("link"), 1, QStringLiteral("ссылка на незнакомый сайт"), false);
    }
    const Corrections& c = corrections();
    // Such a verb counts only beside a link reason: a yellow link at 3 becomes 6, while the same
    // words without one add nothing here.
    if (v.reasons.contains(QStringLiteral("link")) && c.linkAction.match(n).hasMatch())
        add(QStringLiteral("link_action"), 3, QStringLiteral("по ссылке просят войти, оплатить или ввести данные"),
            false);

    if (c.safety.match(n).hasMatch() && !v.reasons.contains(QStringLiteral("safe_account"))) {
        // The 5 must equal the weight of the code_request rows, so that dropping the reason takes
        // back just what it added.
        if (v.reasons.contains(QStringLiteral("code_request"))) v.score -= 5;
        v.reasons.removeAll(QStringLiteral("code_request"));
        // Another strong reason may remain, apk_file for one, so the flag is worked out anew from
        // those left.
        strong = std::any_of(v.reasons.begin(), v.reasons.end(),
                             [](const QString& r) { return strongReasons().contains(r); });
    }
    // Advice about fraud quotes its phrases. "Безопасных счетов не бывает" gets safe_account with
    // 6, loses 6 here and has no reason left, so the score is 0 and the sender step is skipped.
    // Reasons that are not strong stay.
    if (c.education.match(n).hasMatch()) {
        v.score -= 6;
        v.reasons.erase(std::remove_if(v.reasons.begin(), v.reasons.end(),
                                       [](const QString& r) { return strongReasons().contains(r); }),
                        v.reasons.end());
        strong = false;
    }
    // At most one adjustment applies, the verified flag first. With no reasons left the sender
    // changes nothing, so a plain first message gets no point.
    if (!v.reasons.isEmpty()) {
        if (sender.verifiedBusiness)
            v.score -= 6;
        else if (sender.inContacts)
            v.score -= 2;
        else if (sender.firstMessage && !sender.group)
            v.score += 1;
    }
    // Strong skips the thresholds except for a verified business, which can still reach fraud by
    // score. Fraud is tested before suspicious, so a score reaching both limits gives the higher
    // level.
    if ((strong && !sender.verifiedBusiness) || v.score >= config.fraudScore)
        v.level = FraudLevel::fraud;
    else if (v.score < config.suspiciousScore)
        v.level = FraudLevel::normal;
    else
        v.level = FraudLevel::suspicious;
    return v;
}

}  // namespace orvel::chats
