@ECHO OFF
REM Starts the SCALEPAD menu for the first user.
C:
CD \BRODMARK\SCALEPAD
SCALEPAD M
