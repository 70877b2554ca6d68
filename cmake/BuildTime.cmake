# The date and time of the build that VwGetInfo reports, as "Jun  3 2015" and
# "03:38:07". string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set, so
# that the same sources always give the same library; in UTC, as the
# compilers' own stamps are under SOURCE_DATE_EPOCH.
string(TIMESTAMP msf_stamp "%Y;%m;%d;%H:%M:%S" UTC)
list(GET msf_stamp 0 msf_year)
list(GET msf_stamp 1 msf_month)
list(GET msf_stamp 2 msf_day)
list(GET msf_stamp 3 MSF_BUILD_TIME)
# The month's English abbreviation whatever the locale; the day padded with a
# space to two places.
set(msf_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR msf_month "${msf_month} - 1")
list(GET msf_month_names ${msf_month} msf_month)
string(REGEX REPLACE "^0" " " msf_day "${msf_day}")
set(MSF_BUILD_DATE "${msf_month} ${msf_day} ${msf_year}")
