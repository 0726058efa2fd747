// What the entry point records between its messages.
#pragma once

class KvRxModule;

// The loading module recorded by the last load message; null before the first and after an unload.
KvRxModule* kvgsRecordedLoadingModule();
