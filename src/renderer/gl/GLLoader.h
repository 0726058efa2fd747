// The loader that runs when a local GL context is made: it checks the extensions the renderer needs, looks up
// every entry point beyond OpenGL 1.1, installs the fallbacks, and tells the device what is missing.
#pragma once

class KvTrVisRenderClient;

// What the loader reads of the current context: its extension string and its entry-point lookup.
class GLLoaderSource {
 public:
  virtual ~GLLoaderSource() = default;
  // glGetString(GL_EXTENSIONS) of the current context; may be null.
  virtual const char* extensions() = 0;
  // The entry point of that name, or null.
  virtual void* lookup(const char* name) = 0;
};

// Loads the entry points from the source. Missing required pieces go to the client's reportError (which does not
// return), missing recommended ones to one reportWarning. False when something required was missing.
bool loadGLFunctions(KvTrVisRenderClient& client, GLLoaderSource& source);

// The text that begins every loader error, before the list of what is missing.
extern const char* const kGLSoftwareModeText;
