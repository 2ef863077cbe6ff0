<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>AppStrings</name>
    <message>
        <source>Home</source>
        <translation>الرئيسية</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>مباشر</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>أفلام</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>مسلسلات</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Account Info</source>
        <translation>معلومات الحساب</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>تسجيل خروج</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>تغيير اللغة</translation>
    </message>
    <message>
        <source>Parental Control</source>
        <translation>الرقابة الأبوية</translation>
    </message>
    <message>
        <source>External players</source>
        <translation>المشغلات الخارجية</translation>
    </message>
    <message>
        <source>Select Device Type</source>
        <translation>اختر نوع الجهاز</translation>
    </message>
    <message>
        <source>Add Playlist</source>
        <translation>إضافة قائمة تشغيل</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>قائمة التشغيل</translation>
    </message>
    <message>
        <source>Playlist Manager</source>
        <translation>مدير قوائم التشغيل</translation>
    </message>
    <message>
        <source>Time Format</source>
        <translation>تنسيق الوقت</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>نوع الجهاز</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>اسم المستخدم</translation>
    </message>
    <message>
        <source>Account Status</source>
        <translation>حالة الحساب</translation>
    </message>
    <message>
        <source>Expire Date</source>
        <translation>تاريخ الانتهاء</translation>
    </message>
    <message>
        <source>Is Trial</source>
        <translation>حساب تجريبي</translation>
    </message>
    <message>
        <source>Active Connections</source>
        <translation>الاتصالات النشطة</translation>
    </message>
    <message>
        <source>Created At</source>
        <translation>تاريخ الإنشاء</translation>
    </message>
    <message>
        <source>Max Connections</source>
        <translation>الحد الأقصى للاتصالات</translation>
    </message>
    <message>
        <source>Watch Now</source>
        <translation>شاهد الآن</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>التفاصيل</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>المفضلة</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>ينتهي في</translation>
    </message>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>لا توجد بيانات</translation>
    </message>
    <message>
        <source>Error loading data</source>
        <translation>خطأ في تحميل البيانات</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>تسجيل دخول</translation>
    </message>
    <message>
        <source>Enter Your Playlist Details</source>
        <translation>أدخل بيانات قائمة التشغيل</translation>
    </message>
    <message>
        <source>Add your username</source>
        <translation>أدخل اسم المستخدم</translation>
    </message>
    <message>
        <source>Add your password</source>
        <translation>أدخل كلمة المرور</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>كلمة المرور</translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation>رابط الخادم</translation>
    </message>
    <message>
        <source>Order by added</source>
        <translation>ترتيب حسب الإضافة</translation>
    </message>
    <message>
        <source>Order by name</source>
        <translation>ترتيب حسب الاسم</translation>
    </message>
    <message>
        <source>Order by rating</source>
        <translation>ترتيب حسب التقييم</translation>
    </message>
    <message>
        <source>Watch Trailer</source>
        <translation>شاهد الإعلان</translation>
    </message>
    <message>
        <source>Trailer</source>
        <translation>الإعلان</translation>
    </message>
    <message>
        <source>SEASONS</source>
        <translation>المواسم</translation>
    </message>
    <message>
        <source>Season</source>
        <translation>الموسم</translation>
    </message>
    <message>
        <source>Episode</source>
        <translation>الحلقة</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>حلقات</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>العودة</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>جارٍ إعادة الاتصال…</translation>
    </message>
    <message>
        <source>Remove from Favorite</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Cannot Reach the Provider</source>
        <translation>تعذّر الوصول إلى المزوّد</translation>
    </message>
    <message>
        <source>The server did not answer. Check your internet connection, then try again.</source>
        <translation>لم يستجب الخادم. تحقّق من اتصالك بالإنترنت ثم أعد المحاولة.</translation>
    </message>
    <message>
        <source>Stream Failed to Load</source>
        <translation>فشل تحميل البث</translation>
    </message>
    <message>
        <source>This content is currently unavailable or the server link is broken.
Please try again later.</source>
        <translation>هذا المحتوى غير متاح حالياً أو أن رابط الخادم معطل.
يرجى المحاولة لاحقاً.</translation>
    </message>
    <message>
        <source>Tap to unlock</source>
        <translation>اضغط لإلغاء القفل</translation>
    </message>
    <message>
        <source>Audio Tracks</source>
        <translation>المسارات الصوتية</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>الترجمة</translation>
    </message>
    <message>
        <source>No tracks available</source>
        <translation>لا توجد مسارات متاحة</translation>
    </message>
    <message>
        <source>No episodes available</source>
        <translation>لا توجد حلقات متاحة</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>فيلم</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>قفل</translation>
    </message>
    <message>
        <source>Catch Up</source>
        <translation>إعادة</translation>
    </message>
    <message>
        <source>Add to Favorite</source>
        <translation>إضافة للمفضلة</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>كلمة المرور الجديدة</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>تأكيد كلمة المرور</translation>
    </message>
    <message>
        <source>Sports</source>
        <translation>رياضة</translation>
    </message>
    <message>
        <source>Director</source>
        <translation>المخرج</translation>
    </message>
    <message>
        <source>Cast</source>
        <translation>طاقم التمثيل</translation>
    </message>
    <message>
        <source>No favorites yet</source>
        <translation>لا توجد عناصر مفضلة بعد</translation>
    </message>
    <message>
        <source>Stream URL not available</source>
        <translation>رابط البث غير متاح</translation>
    </message>
    <message>
        <source>Could not open trailer</source>
        <translation>تعذر فتح الإعلان</translation>
    </message>
    <message>
        <source>Loading all data for search...</source>
        <translation>جاري تحميل جميع البيانات للبحث...</translation>
    </message>
    <message>
        <source>This may take a moment for large catalogs</source>
        <translation>قد يستغرق هذا بعض الوقت في القوائم الكبيرة</translation>
    </message>
    <message>
        <source>Type to search across all content</source>
        <translation>اكتب للبحث في كل المحتوى</translation>
    </message>
    <message>
        <source>Search by channel, movie, or series name</source>
        <translation>ابحث باسم القناة أو الفيلم أو المسلسل</translation>
    </message>
    <message>
        <source>No results for</source>
        <translation>لا توجد نتائج لـ</translation>
    </message>
    <message>
        <source>Live Channels</source>
        <translation>القنوات المباشرة</translation>
    </message>
    <message>
        <source>Search categories...</source>
        <translation>ابحث في الفئات...</translation>
    </message>
    <message>
        <source>Search channels...</source>
        <translation>ابحث في القنوات...</translation>
    </message>
    <message>
        <source>Select a channel</source>
        <translation>اختر قناة</translation>
    </message>
    <message>
        <source>Stream unavailable</source>
        <translation>البث غير متاح</translation>
    </message>
    <message>
        <source>All formats failed (tried</source>
        <translation>فشلت جميع الصيغ (تمت تجربة</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
    </message>
    <message>
        <source>Recently Viewed</source>
        <translation>شوهد مؤخراً</translation>
    </message>
    <message>
        <source>Resume Watching</source>
        <translation>متابعة المشاهدة</translation>
    </message>
    <message>
        <source>Search movies...</source>
        <translation>ابحث في الأفلام...</translation>
    </message>
    <message>
        <source>Search series...</source>
        <translation>ابحث في المسلسلات...</translation>
    </message>
    <message>
        <source>Account Manager</source>
        <translation>مدير الحسابات</translation>
    </message>
    <message>
        <source>Add Account</source>
        <translation>إضافة حساب</translation>
    </message>
    <message>
        <source>Manage Accounts</source>
        <translation>إدارة الحسابات</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>الاسم المستعار (اختياري)</translation>
    </message>
    <message>
        <source>Switch Account</source>
        <translation>تبديل الحساب</translation>
    </message>
    <message>
        <source>Edit Nickname</source>
        <translation>تعديل الاسم المستعار</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>حذف الحساب</translation>
    </message>
    <message>
        <source>Refresh Data</source>
        <translation>تحديث البيانات</translation>
    </message>
    <message>
        <source>Refreshing data... please wait</source>
        <translation>جاري تحديث البيانات... يرجى الانتظار</translation>
    </message>
    <message>
        <source>Data updated successfully!</source>
        <translation>تم تحديث البيانات بنجاح!</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>أكشن</translation>
    </message>
    <message>
        <source>Adventure</source>
        <translation>مغامرة</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>رسوم متحركة</translation>
    </message>
    <message>
        <source>Comedy</source>
        <translation>كوميديا</translation>
    </message>
    <message>
        <source>Documentary</source>
        <translation>وثائقي</translation>
    </message>
    <message>
        <source>Drama</source>
        <translation>دراما</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>عائلي</translation>
    </message>
    <message>
        <source>Fantasy</source>
        <translation>فانتازيا</translation>
    </message>
    <message>
        <source>History</source>
        <translation>تاريخي</translation>
    </message>
    <message>
        <source>Horror</source>
        <translation>رعب</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>موسيقى</translation>
    </message>
    <message>
        <source>Mystery</source>
        <translation>غموض</translation>
    </message>
    <message>
        <source>Romance</source>
        <translation>رومانسي</translation>
    </message>
    <message>
        <source>Science Fiction</source>
        <translation>خيال علمي</translation>
    </message>
    <message>
        <source>TV Movie</source>
        <translation>فيلم تلفزيوني</translation>
    </message>
    <message>
        <source>Thriller</source>
        <translation>إثارة</translation>
    </message>
    <message>
        <source>War</source>
        <translation>حرب</translation>
    </message>
    <message>
        <source>Western</source>
        <translation>غربي</translation>
    </message>
    <message>
        <source>4K / UHD</source>
        <translation>4K / UHD</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>عربي</translation>
    </message>
    <message>
        <source>English</source>
        <translation>أجنبي</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>أخرى</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>الفئات</translation>
    </message>
    <message>
        <source>Live channels</source>
        <translation>القنوات المباشرة</translation>
    </message>
    <message>
        <source>Refresh failed</source>
        <translation>فشل التحديث</translation>
    </message>
    <message>
        <source>PIN must be 1 to 4 digits</source>
        <translation>يجب أن يتكون الرمز من 1 إلى 4 أرقام</translation>
    </message>
    <message>
        <source>the server did not answer in time</source>
        <translation>لم يستجب الخادم في الوقت المحدد</translation>
    </message>
    <message>
        <source>the server cannot be reached</source>
        <translation>تعذر الوصول إلى الخادم</translation>
    </message>
    <message>
        <source>the server answered with an error</source>
        <translation>أجاب الخادم بخطأ</translation>
    </message>
    <message>
        <source>the server&apos;s answer is too large</source>
        <translation>رد الخادم كبير جدًا</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>أُلغي</translation>
    </message>
    <message>
        <source>the local cache could not be written</source>
        <translation>تعذرت الكتابة في ذاكرة التخزين المحلية</translation>
    </message>
    <message>
        <source>the server&apos;s answer could not be read</source>
        <translation>تعذرت قراءة رد الخادم</translation>
    </message>
    <message>
        <source>unexpected error</source>
        <translation>خطأ غير متوقع</translation>
    </message>
    <message>
        <source>The provider lists no live channels</source>
        <translation>لا يعرض المزوّد أي قنوات مباشرة</translation>
    </message>
    <message>
        <source>The provider lists no movies</source>
        <translation>لا يعرض المزوّد أي أفلام</translation>
    </message>
    <message>
        <source>The provider lists no series</source>
        <translation>لا يعرض المزوّد أي مسلسلات</translation>
    </message>
    <message>
        <source>Refresh cancelled; the catalogue is as it was</source>
        <translation>أُلغي التحديث؛ بقي المحتوى كما كان</translation>
    </message>
    <message>
        <source>too many redirects</source>
        <translation>عدد كبير جدًا من عمليات إعادة التوجيه</translation>
    </message>
    <message>
        <source>The catalogue cache was damaged and has been rebuilt</source>
        <translation>كانت ذاكرة المحتوى المؤقتة تالفة وأُعيد بناؤها</translation>
    </message>
    <message>
        <source>Not enough disk space to save the catalogue</source>
        <translation>لا توجد مساحة كافية على القرص لحفظ المحتوى</translation>
    </message>
    <message>
        <source>The catalogue could not be loaded</source>
        <translation>تعذّر تحميل المحتوى</translation>
    </message>
    <message>
        <source>Show all</source>
        <translation>عرض الكل</translation>
    </message>
    <message>
        <source>Type to search movies</source>
        <translation>اكتب للبحث في الأفلام</translation>
    </message>
    <message>
        <source>Type to search series</source>
        <translation>اكتب للبحث في المسلسلات</translation>
    </message>
    <message>
        <source>Type to search live channels</source>
        <translation>اكتب للبحث في القنوات المباشرة</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>الحلقة التالية</translation>
    </message>
    <message>
        <source>Play the next episode automatically</source>
        <translation>تشغيل الحلقة التالية تلقائيًا</translation>
    </message>
    <message>
        <source>Next episode in %1 s</source>
        <translation>الحلقة التالية بعد %1 ث</translation>
    </message>
    <message>
        <source>Quit Velomar TV?</source>
        <translation>هل تريد إغلاق Velomar TV؟</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Enter quits, Escape stays.</source>
        <translation>Enter للإغلاق، Escape للبقاء.</translation>
    </message>
    <message>
        <source>PIN saved</source>
        <translation>تم حفظ الرمز</translation>
    </message>
    <message>
        <source>Current PIN</source>
        <translation>الرمز الحالي</translation>
    </message>
    <message>
        <source>New PIN</source>
        <translation>الرمز الجديد</translation>
    </message>
    <message>
        <source>Confirm PIN</source>
        <translation>تأكيد الرمز</translation>
    </message>
    <message>
        <source>NOW PLAYING</source>
        <translation>يُعرض الآن</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>اسم المستخدم</translation>
    </message>
    <message>
        <source>No playlists saved</source>
        <translation>لا توجد قوائم تشغيل محفوظة</translation>
    </message>
    <message>
        <source>My Favorites</source>
        <translation>مفضلاتي</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>سطح المكتب</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Delete this playlist?</source>
        <translation>هل تريد حذف قائمة التشغيل هذه؟</translation>
    </message>
    <message>
        <source>Server URL (Optional)</source>
        <translation>عنوان الخادم (اختياري)</translation>
    </message>
    <message>
        <source>The server %1 did not answer. Check its address and your connection.</source>
        <translation>لم يستجب الخادم %1. تحقق من عنوانه ومن اتصالك.</translation>
    </message>
    <message>
        <source>No channel %1</source>
        <translation>لا توجد قناة %1</translation>
    </message>
    <message>
        <source>Catch-Up Programs</source>
        <translation>برامج الإعادة</translation>
    </message>
    <message>
        <source>No past programs available</source>
        <translation>لا توجد برامج سابقة</translation>
    </message>
    <message>
        <source>Restricted Content</source>
        <translation>محتوى مقيّد</translation>
    </message>
    <message>
        <source>Enter Parental PIN to access this content.</source>
        <translation>أدخل رمز الرقابة الأبوية لمشاهدة هذا المحتوى.</translation>
    </message>
    <message>
        <source>Incorrect PIN</source>
        <translation>الرمز غير صحيح</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>اسم المستخدم أو كلمة المرور غير صحيحة</translation>
    </message>
    <message>
        <source>Account is expired or disabled</source>
        <translation>الحساب منتهي الصلاحية أو معطّل</translation>
    </message>
    <message>
        <source>Connection timeout. Please try again.</source>
        <translation>انتهت مهلة الاتصال. أعد المحاولة.</translation>
    </message>
    <message>
        <source>Connection error. Please check your internet.</source>
        <translation>خطأ في الاتصال. تحقّق من اتصالك بالإنترنت.</translation>
    </message>
    <message>
        <source>An error occurred. Please try again.</source>
        <translation>حدث خطأ. أعد المحاولة.</translation>
    </message>
    <message>
        <source>TV guide</source>
        <translation>دليل البرامج</translation>
    </message>
    <message>
        <source>The provider sent no TV guide</source>
        <translation>لم يرسل المزوّد دليل البرامج</translation>
    </message>
    <message>
        <source>The TV guide was cut off; the previous guide stays</source>
        <translation>انقطع دليل البرامج أثناء التنزيل؛ بقي الدليل السابق</translation>
    </message>
    <message>
        <source>%1 programmes could not be read</source>
        <translation>تعذّرت قراءة %1 من البرامج</translation>
    </message>
    <message>
        <source>The TV guide could not be read</source>
        <translation>تعذّرت قراءة دليل البرامج</translation>
    </message>
    <message>
        <source>Invalid Trailer URL</source>
        <translation>رابط الإعلان غير صالح</translation>
    </message>
    <message>
        <source>Failed to load trailer natively.</source>
        <translation>تعذّر تشغيل الإعلان داخل البرنامج.</translation>
    </message>
    <message>
        <source>Sub %1</source>
        <translation>ترجمة %1</translation>
    </message>
    <message>
        <source>Audio %1</source>
        <translation>صوت %1</translation>
    </message>
    <message>
        <source>Episode %1</source>
        <translation>الحلقة %1</translation>
    </message>
    <message>
        <source>Added to favorites</source>
        <translation>أضيفت إلى المفضلة</translation>
    </message>
    <message>
        <source>Removed from favorites</source>
        <translation>أزيلت من المفضلة</translation>
    </message>
    <message>
        <source>Live Channel</source>
        <translation>قناة مباشرة</translation>
    </message>
    <message>
        <source>No favorite channels yet</source>
        <translation>لا توجد قنوات مفضلة بعد</translation>
    </message>
    <message>
        <source>No favorite movies yet</source>
        <translation>لا توجد أفلام مفضلة بعد</translation>
    </message>
    <message>
        <source>No favorite series yet</source>
        <translation>لا توجد مسلسلات مفضلة بعد</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>نشطة</translation>
    </message>
    <message>
        <source>Playlist saved</source>
        <translation>تم حفظ قائمة التشغيل</translation>
    </message>
    <message>
        <source>Failed to initialize app data.
Error: %1</source>
        <translation>تعذّر تجهيز بيانات التطبيق.
الخطأ: %1</translation>
    </message>
</context>
</TS>
