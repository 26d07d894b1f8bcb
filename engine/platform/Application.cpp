/*
 * Holds the latest Application and the context attributes in globals, so attributes can be set
 * before an Application exists.
 */
#include "engine/platform/Application.h"

namespace eng {

namespace {
Application* g_instance = nullptr;
ContextAttributes g_attributes;
}  // namespace

Application::Application() { g_instance = this; }

Application::~Application() {
    // An older instance destroyed after a newer one was made leaves the newer one registered.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() { return g_instance; }

void Application::setContextAttributes(const ContextAttributes& a) { g_attributes = a; }

ContextAttributes Application::contextAttributes() { return g_attributes; }

}  // namespace eng
