#pragma once
// What screen readers see of the controls that paint their own face (the image buttons and the
// buttons inside a button edit): a button role, a name and a press action. The widgets' own
// constructors install it, so every such control has it without the program doing anything.
void InstallControlsAccessibility();
