// The two module objects of the library and the state of its load.
#pragma once

class KvGsModuleEx;
class GLES2Module;

// Each builds its object on first call, with the loading module that the last load recorded.
KvGsModuleEx* classicModule();
GLES2Module* gles2Module();

// True from a load message until the next unload message. Exports that work on the module objects answer empty
// while it is false, so that a call before the load cannot build a module without a loading module.
bool kvgsIsLoaded();
