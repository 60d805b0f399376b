@echo off
rem weekly.cmd - the weekly run of razozaz, for the Task Scheduler:
rem   schtasks /create /tn razozaz /sc weekly /d MON /st 04:30 /tr "C:\FIDO\NODELIST\weekly.cmd"
rem It runs razozaz quietly in its own folder. razozaz.log (LogFile of
rem razozaz.ini) keeps every run's lines; razozaz.out gets what the last run
rem printed: nothing after 0 (a new list) or 8 (nothing new), everything
rem after a failure. It ends with razozaz's own exit code, which the Task
rem Scheduler shows as the task's last result.
cd /d "%~dp0"
razozaz.exe -q <NUL >razozaz.out 2>&1
set rc=%errorlevel%
if %rc% neq 0 if %rc% neq 8 echo razozaz ended with %rc%: see %~dp0razozaz.out and razozaz.log
exit /b %rc%
