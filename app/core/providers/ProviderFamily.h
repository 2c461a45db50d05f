#pragma once

#include <QDebug>
#include <map>

#include "core/providers/Provider.h"

namespace orvel {
namespace detail {

template <class Arg>
QString describeArgument(const Arg& arg) {
    if constexpr (requires(QDebug debug, const Arg& a) { debug << a; }) {
        QString text;
        QDebug(&text).nospace().noquote() << arg;
        return text;
    } else {
        return QStringLiteral("…");
    }
}

// The provider definitions of a family, one per argument. Entries are weak: a member that no container
// and no handle holds is forgotten, and asking for its argument again makes a new provider.
template <class Arg>
class FamilyCache {
public:
    template <class Make>
    DefinitionPtr get(const Arg& arg, Make&& make) {
        if (auto it = entries_.find(arg); it != entries_.end())
            if (DefinitionPtr def = it->second.lock()) return def;
        DefinitionPtr def = make();
        entries_.insert_or_assign(arg, def);
        if (entries_.size() >= sweepAt_) {
            std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
            sweepAt_ = std::max<std::size_t>(64, entries_.size() * 2);
        }
        return def;
    }

private:
    std::map<Arg, std::weak_ptr<const DefinitionBase>> entries_;
    std::size_t sweepAt_ = 64;
};

template <class Arg>
QString memberName(const QString& family, const Arg& arg) {
    return family + '(' + describeArgument(arg) + ')';
}

// The providers of a family, one per argument (Arg needs operator<): `family(arg)` is the same provider for
// equal arguments. P is the member's provider type, D its definition and R(Params...) its body; the
// family's body takes the argument last, and the reference it gets stays valid for the whole run.
template <class P, class D, class Signature, class Arg>
class Family;

template <class P, class D, class R, class... Params, class Arg>
class Family<P, D, R(Params...), Arg> {
public:
    using Build = std::function<R(Params..., const Arg&)>;

    Family(QString name, Build build, bool autoDispose = false)
        : state_(std::make_shared<State>(State{std::move(name), autoDispose, std::move(build), {}})) {
        if (!state_->build)
            throw std::invalid_argument(("provider family " + state_->name + " has no body").toStdString());
    }

    P operator()(const Arg& arg) const {
        return P(state_->cache.get(arg, [&] {
            return std::make_shared<D>(
                memberName(state_->name, arg), state_->autoDispose,
                [state = state_, arg](Params... params) { return state->build(std::forward<Params>(params)..., arg); });
        }));
    }

    // A new family whose members are disposed when nothing watches or listens to them.
    Family autoDispose() const { return Family(state_->name, state_->build, true); }
    const QString& name() const { return state_->name; }

private:
    struct State {
        QString name;
        bool autoDispose;
        Build build;
        FamilyCache<Arg> cache;
    };
    std::shared_ptr<State> state_;
};

}  // namespace detail

// A provider per argument.
template <class T, class Arg>
using ProviderFamily = detail::Family<Provider<T>, detail::PlainDefinition<T>, T(Ref&), Arg>;

}  // namespace orvel
