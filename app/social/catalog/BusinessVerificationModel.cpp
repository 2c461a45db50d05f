/*
 * Drives a business verification dialogue in which the server's last reply, held in state_,
 * decides what is shown and which actions are accepted. Each action first checks the raw step in
 * state_, then hands runStep() a small function that makes one API call. VerificationStepRun
 * awaits that call and stores either a whole new state or an error text before emitting changed().
 * The pair busy_ and generation_ ties a reply to the request that is still current. The getters
 * derive their results from this state on each read and translate the server's step names into the
 * screen's own.
 */
#include "social/catalog/BusinessVerificationModel.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"
#include "social/SocialLog.h"
#include "social/catalog/CatalogProviders.h"
#include "social/catalog/CatalogTexts.h"

namespace orvel::social {

using data::BizActivity;
using data::BizVerification;
using data::CatalogApi;
using data::OrgCandidate;
using data::VerificationError;

namespace t = catalog_texts;

namespace {

struct LegalForm {
    const char* key;
    TextPair label;
};
// The keys are the form strings found in server data. "self_employed" and "ip" are also compared
// literally further down, so renaming a key here is not enough.
constexpr LegalForm kLegalForms[] = {
    {"self_employed", {u"Самозанятый", u"Self-employed"}},
    {"ip", {u"ИП", u"Sole trader"}},
    {"ooo", {u"ООО", u"LLC"}},
    {"ao", {u"АО", u"JSC"}},
    {"nko", {u"НКО", u"Non-profit"}},
    {"kfh", {u"КФХ", u"Farm"}},
};

bool isStep(const QString& step, const char* name) { return step == QLatin1String(name); }

// The steps the screen knows; "done" and the empty step among them.
bool knownStep(const QString& step) {
    // step() has already dealt with the empty step, both activity steps and "done" when it asks,
    // so for that caller the list decides about the remaining names.
    for (const char* s :
         {"", "choose_org", "confirm_person", "choose_activity", "license", "moderation", "suspended", "done"})
        if (isStep(step, s)) return true;
    return false;
}

// An activity without a code gets the literal word "null" in its place, giving for example
// "null|beauty" for a sector named "beauty".
QString activityKey(const BizActivity& a) {
    return a.code.value_or(QStringLiteral("null")) + QLatin1Char('|') + a.sector;
}

}  // namespace

std::optional<QString> legalFormLabel(const QString& form) {
    for (const LegalForm& f : kLegalForms)
        if (form == QLatin1String(f.key)) return uiText(f.label);
    return std::nullopt;
}

struct VerificationStepRun {
    // The api and step parameters are held by value in the coroutine frame, so the API object and
    // the arguments captured in the step stay alive until the reply arrives.
    static QCoro::Task<> run(QPointer<BusinessVerificationModel> screen, std::shared_ptr<CatalogApi> api,
                             BusinessVerificationModel::Step step, int generation) {
        // At most one of these is set when the try block is left: next after a reply, error after
        // an exception.
        std::optional<BizVerification> next;
        std::optional<QString> error;
        try {
            QCoro::Task<BizVerification> request = step(*api);
            next = co_await std::move(request);
        } catch (const VerificationError& e) {
            // A VerificationError carries a message meant for display; any other exception is
            // logged and shown as the general no-server text.
            error = e.message();
        } catch (...) {
            qCInfo(lcSocial) << "verification request failed";
            error = uiText(t::noServer);
        }
        // A reply to a request that a newer state superseded changes nothing.
        if (!screen || screen->generation_ != generation) co_return;
        // After an error state_ is left as it was, so the user stays on the same step and can
        // repeat the action.
        if (next) screen->state_ = std::move(*next);
        screen->error_ = std::move(error);
        // Cleared only past the generation check, so a superseded reply cannot release the busy
        // flag of a newer request.
        screen->busy_ = false;
        emit screen->changed();
    }
};

void BusinessVerificationModel::attached() {
    runStep([](CatalogApi& api) { return api.fetchVerification(); });
}

void BusinessVerificationModel::runStep(Step step) {
    // Testing busy_ here covers every action that ends in runStep(), so the simple ones need no
    // check of their own.
    if (!container() || busy_) return;
    std::shared_ptr<CatalogApi> api = container()->read(catalogApiProvider);
    if (!api) return;
    busy_ = true;
    error_.reset();
    // The coroutine gets a copy of the new number and compares it with the member when the reply
    // arrives. A request started as 3 is dropped if the member has moved on to 4 by then.
    const int generation = ++generation_;
    // Emitted before the request is spawned, so the busy state is announced ahead of any change
    // the coroutine makes.
    emit changed();
    spawn(VerificationStepRun::run(QPointer<BusinessVerificationModel>(this), std::move(api), std::move(step),
                                   generation),
          QStringLiteral("social.verification"));
}

void BusinessVerificationModel::submitTin(const QString& tin) {
    // The empty step is the one where a TIN is entered; it is also the step of a default state,
    // before the first fetch has answered.
    if (!state_.step.isEmpty()) return;
    runStep([tin](CatalogApi& api) { return api.submitInn(tin); });
}

void BusinessVerificationModel::chooseOrg(const QString& candidateId) {
    if (!isStep(state_.step, "choose_org")) return;
    // The id is captured by value because the step is called from a coroutine that can outlive the
    // caller's string.
    runStep([candidateId](CatalogApi& api) { return api.chooseOrg(candidateId); });
}

void BusinessVerificationModel::enterOtherTin() {
    if (!isStep(state_.step, "choose_org")) return;
    // Going back needs no request, so the generation is raised by hand to make a pending reply
    // stale. busy_ must be reset here as well, since that dropped reply returns before clearing it
    // and later actions would stay blocked.
    ++generation_;
    busy_ = false;
    state_ = BizVerification();
    emit changed();
}

void BusinessVerificationModel::confirmPerson() {
    if (!isStep(state_.step, "confirm_person")) return;
    runStep([](CatalogApi& api) { return api.confirmPerson(); });
}

void BusinessVerificationModel::chooseActivity(int index) {
    // busy_ is checked before runStep() does it because chosen_ changes first; otherwise the
    // selection could move without a request being sent. The negative test comes before the cast
    // to an unsigned type, which would turn -1 into a huge index.
    if (busy_ || index < 0 || std::size_t(index) >= state_.activities.size()) return;
    // The licence step is accepted too, so another activity can be picked while a licence is being
    // asked for.
    if (!isStep(state_.step, "choose_activity") && !isStep(state_.step, "license")) return;
    chosen_ = state_.activities[std::size_t(index)];
    emit changed();
    // The first submission goes without a licence; if the server answers with the "license" step,
    // sendLicence() submits the same activity again with one. The activity is copied, so later
    // changes to chosen_ do not affect this request.
    runStep([activity = *chosen_](CatalogApi& api) { return api.submitActivity(activity, std::nullopt); });
}

void BusinessVerificationModel::sendLicence(const QString& licence) {
    // licenceShown() also requires chosen_ to hold a value, which the dereference below depends
    // on.
    if (!licenceShown()) return;
    runStep([activity = *chosen_, licence = licence.trimmed()](CatalogApi& api) {
        return api.submitActivity(activity, licence);
    });
}

QString BusinessVerificationModel::step() const {
    const QString& s = state_.step;
    // Several server steps collapse into one screen step: "choose_activity" and "license" both
    // become "activity". Names that pass through unchanged must be in knownStep(), and an unlisted
    // one such as "on_hold" becomes "pending".
    if (s.isEmpty()) return QStringLiteral("tin");
    if (isStep(s, "choose_activity") || isStep(s, "license")) return QStringLiteral("activity");
    if (isStep(s, "done")) return QStringLiteral("verified");
    if (!knownStep(s)) return QStringLiteral("pending");
    return s;
}

QVariantList BusinessVerificationModel::candidates() const {
    QVariantList out;
    for (const OrgCandidate& c : state_.candidates) {
        QStringList lines{c.name};
        // The director line needs a head and is left out for the "ip" form even when one is given.
        if (c.head && c.form != QLatin1String("ip")) lines << uiText(t::director) + *c.head;
        lines << uiText(t::source) + c.source;
        // A form missing from kLegalForms still gets a title, with the general word for an
        // organisation before the TIN.
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("title"), legalFormLabel(c.form).value_or(uiText(t::organisation)) +
                                                             uiText(t::tinInTitle) + c.inn},
                               {QStringLiteral("note"), uiText(c.active ? t::active : t::inactive)},
                               {QStringLiteral("lines"), lines.join(QLatin1Char('\n'))},
                               {QStringLiteral("active"), c.active}});
    }
    return out;
}

QVariantList BusinessVerificationModel::activities() const {
    QVariantList out;
    // The chosen flag compares an optional with a value, so it is false for every activity until
    // one has been picked.
    for (const BizActivity& a : state_.activities)
        out.append(QVariantMap{{QStringLiteral("key"), activityKey(a)},
                               {QStringLiteral("title"), a.title},
                               {QStringLiteral("note"), a.main ? uiText(t::mainActivity) : QString()},
                               {QStringLiteral("chosen"), chosen_ == a}});
    return out;
}

bool BusinessVerificationModel::activityHint() const {
    // One activity with a code is enough to show the hint; a list made up only of activities
    // without codes hides it.
    for (const BizActivity& a : state_.activities)
        if (a.code) return true;
    return false;
}

// Works on the screen's step name and not the raw one, so "done" is matched as "verified". Steps
// that ask for input return an empty title.
QString BusinessVerificationModel::statusTitle() const {
    const QString s = step();
    if (s == QLatin1String("moderation")) return uiText(t::moderationTitle);
    if (s == QLatin1String("suspended")) return uiText(t::suspendedTitle);
    if (s == QLatin1String("pending")) return uiText(t::pendingTitle);
    if (s == QLatin1String("verified"))
        return uiText(state_.badge == QLatin1String("gold") ? t::goldTitle : t::verifiedTitle);
    return {};
}

QString BusinessVerificationModel::statusText() const {
    const QString s = step();
    if (s == QLatin1String("moderation")) return uiText(t::moderation);
    // The server's badge text replaces the built-in one when suspended or verified; the moderation
    // and pending texts are always the local ones.
    if (s == QLatin1String("suspended")) return state_.badgeText.value_or(uiText(t::suspended));
    if (s == QLatin1String("pending")) return uiText(t::pending);
    if (s == QLatin1String("verified")) return state_.badgeText.value_or(uiText(t::verified));
    return {};
}

QString BusinessVerificationModel::confirmText() const {
    // Without an organisation this is false and the company wording is used.
    const bool person =
        state_.org && (state_.org->form == QLatin1String("self_employed") || state_.org->form == QLatin1String("ip"));
    return uiText(person ? t::personSelf : t::personCompany);
}

QVariant BusinessVerificationModel::plansSector() const {
    // An absent sector becomes an invalid QVariant, which keeps it distinct from an empty string.
    return state_.sector ? QVariant(*state_.sector) : QVariant();
}

QVariant BusinessVerificationModel::plansForm() const { return state_.org ? QVariant(state_.org->form) : QVariant(); }

QVariantMap BusinessVerificationModel::texts() const {
    // The captions of find and confirm depend on busy_, so this map changes with requests and not
    // only with the language.
    return {{QStringLiteral("title"), uiText(t::businessTitle)},
            {QStringLiteral("back"), uiText(t::profile)},
            {QStringLiteral("intro"), uiText(t::intro)},
            {QStringLiteral("tinStep"), uiText(t::tinStep)},
            {QStringLiteral("tin"), uiText(t::tin)},
            {QStringLiteral("tinHint"), uiText(t::tinHint)},
            {QStringLiteral("find"), uiText(busy_ ? t::searchingTax : t::find)},
            {QStringLiteral("orgStep"), uiText(t::orgStep)},
            {QStringLiteral("thatsMe"), uiText(t::thatsMe)},
            {QStringLiteral("otherTin"), uiText(t::otherTin)},
            {QStringLiteral("personStep"), uiText(t::personStep)},
            {QStringLiteral("confirm"), uiText(busy_ ? t::checking : t::confirm)},
            {QStringLiteral("activityStep"), uiText(t::activityStep)},
            {QStringLiteral("activityHint"), uiText(t::activityHint)},
            {QStringLiteral("choose"), uiText(t::choose)},
            {QStringLiteral("licenceNeeded"), uiText(t::licenceNeeded)},
            {QStringLiteral("licenceNumber"), uiText(t::licenceNumber)},
            {QStringLiteral("licenceHint"), uiText(t::licenceHint)},
            {QStringLiteral("send"), uiText(t::send)}};
}

}  // namespace orvel::social
