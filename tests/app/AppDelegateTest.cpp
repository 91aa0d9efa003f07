/*
 * Tests the application delegate. It registers five value transformers by class name, and its
 * current document follows whichever document window becomes active. Closing a window keeps the
 * closed document current until another window takes over, and activating a plain panel leaves the
 * current document unchanged.
 */
#include "AppTestSupport.h"

#include "editor/ValueTransformers.h"

using AppDelegateTest = AppTest;

TEST_F(AppDelegateTest, RegistersFiveTransformersUnderTheirClassNames) {
    const ValueTransformerRegistry& registry = ValueTransformerRegistry::shared();
    // The typed null pointer only carries a type. remove_pointer_t turns it into the class that
    // the registry's transformer must dynamic_cast to, and a name the registry does not know gives
    // false.
    const auto is = [&](const char* name, auto* type) {
        const auto t = registry.valueTransformerForName(name);
        return t && dynamic_cast<const std::remove_pointer_t<decltype(type)>*>(t.get());
    };
    EXPECT_TRUE(is("BitTransformer", static_cast<BitTransformer*>(nullptr)));
    EXPECT_TRUE(is("IconListTransformer", static_cast<IconListTransformer*>(nullptr)));
    EXPECT_TRUE(is("IconImageTransformer", static_cast<IconImageTransformer*>(nullptr)));
    EXPECT_TRUE(is("ModelImageTransformer", static_cast<ModelImageTransformer*>(nullptr)));
    EXPECT_TRUE(is("StringToIntTransformer", static_cast<StringToIntTransformer*>(nullptr)));
    // A name with no registered transformer gives a null pointer rather than some default
    // transformer.
    EXPECT_EQ(registry.valueTransformerForName("BitsToMaxValueTransformer"), nullptr);
}

TEST_F(AppDelegateTest, CurrentDocumentFollowsTheWindowThatBecomesMain) {
    EXPECT_EQ(delegate->currentDocument(), nullptr) << "none at start";
    auto first = controller->newDocument();
    // A new document becomes current as soon as its window is loaded, before that window is
    // active.
    EXPECT_EQ(delegate->currentDocument(), first) << "a loaded window makes its document current";
    ASSERT_TRUE(QTest::qWaitForWindowActive(first->window()));

    auto second = controller->newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second->window()));
    EXPECT_EQ(delegate->currentDocument(), second);

    first->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first->window()));
    EXPECT_EQ(delegate->currentDocument(), first);

    second->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second->window()));
    EXPECT_EQ(delegate->currentDocument(), second);

    // Closing the current document's window leaves it current, and alive, until another window
    // becomes main.
    TindraDocument* closed = second.get();
    // The weak pointer watches the document's lifetime after the test drops its own shared
    // pointer.
    std::weak_ptr<TindraDocument> watch = second;
    ASSERT_TRUE(controller->closeDocument(*second));
    second.reset();
    // After the window closes and the test's reference is gone, the delegate still reports the
    // closed document, so something still keeps it alive.
    EXPECT_EQ(delegate->currentDocument().get(), closed);
    first->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first->window()));
    EXPECT_EQ(delegate->currentDocument(), first);
    // The closed document is expected to be released only once posted events are processed, after
    // another window has become main.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.expired());
}

TEST_F(AppDelegateTest, PanelsDoNotChangeTheCurrentDocument) {
    auto doc = controller->newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowActive(doc->window()));
    QWidget panel;
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Activating a window that is not a document window leaves the delegate's current document as
    // it was. The controller, by contrast, reports none, because no document window is active.
    EXPECT_EQ(delegate->currentDocument(), doc);
    EXPECT_EQ(controller->currentDocument(), nullptr) << "no document window is active";
}
