#include "GLFixture.h"

#include <future>
#include <thread>

namespace gltest {
namespace {

class GLContextTest : public GLFixture {};

TEST_F(GLContextTest, CurrentContextIsPerThreadAndFollowsSetAndDestroy) {
    EXPECT_EQ(GLContext::currentContext(), context);
    EXPECT_TRUE(context->isCurrent());

    // Creating another context does not change which one is current.
    auto other = GLContext::create();
    ASSERT_TRUE(other);
    EXPECT_EQ(GLContext::currentContext(), context);
    EXPECT_FALSE(other->isCurrent());
    EXPECT_NE(other->sharegroup(), context->sharegroup());

    ASSERT_TRUE(GLContext::setCurrentContext(other));
    EXPECT_EQ(GLContext::currentContext(), other);
    EXPECT_FALSE(context->isCurrent());

    // Dropping the last reference to the current context leaves none current.
    other.reset();
    EXPECT_EQ(GLContext::currentContext(), nullptr);

    ASSERT_TRUE(GLContext::setCurrentContext(context));
    ASSERT_TRUE(GLContext::setCurrentContext(nullptr));
    EXPECT_EQ(GLContext::currentContext(), nullptr);
    EXPECT_FALSE(context->isCurrent());
}

TEST_F(GLContextTest, AContextCurrentOnAnotherThreadCannotBeMadeCurrentHere) {
    auto worker = GLContext::create();
    ASSERT_TRUE(worker);
    std::promise<bool> madeCurrent;
    std::promise<void> done;
    std::thread thread([&] {
        madeCurrent.set_value(GLContext::setCurrentContext(worker));
        done.get_future().wait();
        GLContext::setCurrentContext(nullptr);
    });
    ASSERT_TRUE(madeCurrent.get_future().get());
    EXPECT_EQ(GLContext::currentContext(), context); // the other thread's choice is not ours
    EXPECT_FALSE(GLContext::setCurrentContext(worker));
    EXPECT_TRUE(logged("current"));
    done.set_value();
    thread.join();
    EXPECT_TRUE(GLContext::setCurrentContext(worker));
}

TEST_F(GLContextTest, ContextsOfOneShareGroupSeeTheSameTexture) {
    auto image = patternImage(3, 2, false);
    GLTexture texture = GLTexture::fromImage(image);
    ASSERT_TRUE(texture.isValid());
    glFinish();

    auto sharing = GLContext::createSharing(*context);
    ASSERT_TRUE(sharing);
    EXPECT_EQ(sharing->sharegroup(), context->sharegroup());
    auto stranger = GLContext::create();
    ASSERT_TRUE(stranger);

    ASSERT_TRUE(GLContext::setCurrentContext(stranger));
    EXPECT_FALSE(glIsTexture(texture.name()));

    // The sharing context samples the texture made in the first one.
    ASSERT_TRUE(GLContext::setCurrentContext(sharing));
    EXPECT_TRUE(glIsTexture(texture.name()));
    GLProgram copy = GLProgram::fromResource("gltest_texture", testShaders());
    ASSERT_TRUE(copy.isValid());
    auto back = drawnCopy(copy, texture.name(), 3, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), image->pixels());
}

TEST_F(GLContextTest, ARenderTargetsFramebufferIsDeletedInTheContextThatMadeIt) {
    // Framebuffers belong to the context that made them, not to the share group: the
    // deletion runs in the maker even when another context of the group is current.
    auto sharing = GLContext::createSharing(*context);
    ASSERT_TRUE(sharing);
    ASSERT_TRUE(GLContext::setCurrentContext(sharing));
    bool ranInMaker = false;
    EXPECT_TRUE(context->ownObjectScope()->runWithContext([&] { ranInMaker = context->isCurrent(); }));
    EXPECT_TRUE(ranInMaker);
    EXPECT_EQ(GLContext::currentContext(), sharing);

    ASSERT_TRUE(GLContext::setCurrentContext(context));
    GLRenderTarget target = GLRenderTarget::create(2, 2);
    ASSERT_TRUE(target.isComplete());
    const GLuint framebuffer = target.framebuffer();
    ASSERT_TRUE(GLContext::setCurrentContext(sharing));
    target = GLRenderTarget();
    EXPECT_EQ(GLContext::currentContext(), sharing);
    ASSERT_TRUE(GLContext::setCurrentContext(context));
    EXPECT_FALSE(glIsFramebuffer(framebuffer));

    // Once its maker is gone the framebuffer went with it: nothing is deleted, nothing breaks.
    ASSERT_TRUE(GLContext::setCurrentContext(sharing));
    GLRenderTarget orphan = GLRenderTarget::create(2, 2);
    ASSERT_TRUE(orphan.isValid());
    const std::size_t live = platform::gpu::GlName::liveCount();
    auto makersScope = sharing->ownObjectScope();
    ASSERT_TRUE(GLContext::setCurrentContext(context));
    sharing.reset();
    bool ran = false;
    EXPECT_FALSE(makersScope->runWithContext([&] { ran = true; }));
    EXPECT_FALSE(ran);
    orphan = GLRenderTarget();
    EXPECT_EQ(GLContext::currentContext(), context);
    EXPECT_EQ(platform::gpu::GlName::liveCount(), live - 2);
}

TEST_F(GLContextTest, ObjectsAreDeletedInTheirOwnShareGroupWhateverIsCurrent) {
    GLTexture texture = GLTexture::fromImage(solidImage(2, 2, {3, 2, 1, 255}));
    ASSERT_TRUE(texture.isValid());
    const GLuint name = texture.name();
    auto stranger = GLContext::create();
    ASSERT_TRUE(stranger);
    ASSERT_TRUE(GLContext::setCurrentContext(stranger));
    GLTexture strangers = GLTexture::create(2, 2); // the same name may exist in the other group
    ASSERT_TRUE(strangers.isValid());

    texture = GLTexture();
    EXPECT_EQ(GLContext::currentContext(), stranger); // the deletion borrowed the owner's context
    EXPECT_TRUE(glIsTexture(strangers.name()));
    ASSERT_TRUE(GLContext::setCurrentContext(context));
    EXPECT_FALSE(glIsTexture(name));

    // Once the group's last context is gone, its objects went with it: nothing to delete.
    GLTexture orphan = GLTexture::create(2, 2);
    ASSERT_TRUE(orphan.isValid());
    ASSERT_TRUE(GLContext::setCurrentContext(stranger));
    context.reset();
    orphan = GLTexture();
    EXPECT_TRUE(glIsTexture(strangers.name()));
}

} // namespace
} // namespace gltest
