// The scoped view models, of one screen and of rows: the container of the scope above them, taken
// once; retranslation on a change of language; the alive flag their late answers check.
#include <QQmlContext>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

#include "core/providers/ProviderScope.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel {
namespace {

// Counts what the base calls.
template <class Base>
class Probe : public Base {
public:
    int attachments = 0;
    int retranslations = 0;

protected:
    void attached() override { ++attachments; }
    void retranslate() override { ++retranslations; }
};

class RowsProbe : public Probe<ScopedListModel> {
public:
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

using ViewProbe = Probe<ScopedViewModel>;

template <class Model>
void checkScopedModel(const char* name) {
    SCOPED_TRACE(name);
    QQmlEngine engine;
    ProviderScope scope;
    scope.attachTo(engine.rootContext());

    auto model = std::make_unique<Model>();
    QQmlEngine::setContextForObject(model.get(), engine.rootContext());
    model->classBegin();
    model->componentComplete();
    EXPECT_EQ(model->container(), &scope.container());
    EXPECT_EQ(model->attachments, 1);

    ProviderContainer other;
    model->attach(other);
    model->componentComplete();
    EXPECT_EQ(model->container(), &scope.container()) << "the first container stays";
    EXPECT_EQ(model->attachments, 1);

    LanguageChanges::instance().announce();
    EXPECT_EQ(model->retranslations, 1);

    const std::shared_ptr<const bool> alive = model->alive();
    EXPECT_TRUE(*alive);
    model.reset();
    EXPECT_FALSE(*alive);
    LanguageChanges::instance().announce();  // reaches no model that is gone

    Model outside;  // no scope above it
    outside.componentComplete();
    EXPECT_EQ(outside.container(), nullptr);
    EXPECT_EQ(outside.attachments, 0);
}

TEST(ScopedModels, TakeTheirScopeOnceRetranslateAndTellWhenTheyAreGone) {
    checkScopedModel<ViewProbe>("one screen");
    checkScopedModel<RowsProbe>("rows");
}

}  // namespace
}  // namespace orvel
