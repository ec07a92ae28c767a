#pragma once
// How requests that reach the application over D-Bus come to the controller.

class AppController;
class ApplicationService;

void connectApplicationService(ApplicationService& service, AppController& controller);
