# The date and time of the build that VwGetInfo reports, as "Jun  3 2015" and
# "03:38:07" (MSF_BUILD_DATE, MSF_BUILD_TIME), and their parts for the
# package's changelog. string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is
# set, so that the same sources always give the same library; in UTC, as the
# compilers' own stamps are under SOURCE_DATE_EPOCH. One reading, so that the
# parts agree.
string(TIMESTAMP msf_stamp "%Y;%m;%d;%w;%H:%M:%S" UTC)
list(GET msf_stamp 0 MSF_BUILD_YEAR)
list(GET msf_stamp 1 msf_month)
list(GET msf_stamp 2 MSF_BUILD_DAY)
list(GET msf_stamp 3 msf_weekday)
list(GET msf_stamp 4 MSF_BUILD_TIME)
# English names whatever the locale.
set(msf_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(msf_weekday_names Sun Mon Tue Wed Thu Fri Sat)
math(EXPR msf_month "${msf_month} - 1")
list(GET msf_month_names ${msf_month} MSF_BUILD_MONTH)
list(GET msf_weekday_names ${msf_weekday} MSF_BUILD_WEEKDAY)
# The day padded with a space to two places.
string(REGEX REPLACE "^0" " " msf_day "${MSF_BUILD_DAY}")
set(MSF_BUILD_DATE "${MSF_BUILD_MONTH} ${msf_day} ${MSF_BUILD_YEAR}")
