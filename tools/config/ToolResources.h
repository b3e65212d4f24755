#pragma once
// The three tables the tool carries (":/res/resource/..."): they live in the
// tool's library, so a program that uses the dialog registers them first.
void registerToolResources();
void unregisterToolResources();
