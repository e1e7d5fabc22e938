# The display mode's files in the Linux package (linux/DebianPackage.cmake): the program where
# xscreensaver looks for hacks, its settings for xscreensaver-settings, its entry for MATE and
# Xfce, and its manual page.
zephirol_package_program(TARGET zephirol DESTINATION libexec/xscreensaver MAN_PAGE zephirol.6.in)
zephirol_package_files(DESTINATION share/xscreensaver/config FILES zephirol.xml)
zephirol_package_files(DESTINATION share/applications/screensavers FILES zephirol.desktop)
