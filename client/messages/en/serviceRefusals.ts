import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    // Sign-in and accounts
    CAPTCHA_EXPIRED: 'The captcha has expired; load a new one',
    CAPTCHA_REQUIRED: 'Please enter the captcha',
    CAPTCHA_WRONG: 'Wrong captcha, please try again',
    CODE_EXPIRED: 'The code has expired; request a new one',
    CODE_REQUIRED: 'Please enter the e-mail code',
    WRONG_CODE: 'Wrong code, please check it and try again',
    INVALID_CODE: 'Please enter the 6-digit code',
    TOO_MANY_ATTEMPTS: {
      code: 'Too many wrong codes; request a new one',
      wait: 'Too many sign-in attempts; try again in {count} second | Too many sign-in attempts; try again in {count} seconds',
      other: 'Too many attempts; please try again later',
    },
    TOO_MANY_REQUESTS: {
      wait: 'Too many requests; try again in {count} second | Too many requests; try again in {count} seconds',
      hour: 'Too many requests; try again in an hour',
      other: 'Too many requests; please try again later',
    },
    EMAIL_REQUIRED: 'Please enter your e-mail address',
    INVALID_EMAIL: 'Please enter a valid e-mail address',
    EMAIL_TAKEN: 'This e-mail is already registered; use another one or sign in',
    EMAIL_NOT_REGISTERED: 'This e-mail address is not registered',
    EMAIL_NOT_VERIFIED: {
      signIn: 'Please verify your e-mail address before signing in',
      link: 'The e-mail address is not verified yet; open the link in the verification mail first',
      other: 'Please verify your e-mail address first',
    },
    EMAIL_ALREADY_VERIFIED: 'This e-mail address is already verified',
    EMAIL_MISMATCH: 'The e-mail address does not match this account',
    EMAIL_ALREADY_BOUND: 'This account already has an e-mail address',
    USER_NOT_FOUND: 'No such user; please register first',
    WRONG_CREDENTIALS: 'Wrong e-mail or password, please check and try again',
    WRONG_PASSWORD: 'The current password is wrong',
    PASSWORD_REQUIRED: {
      password: 'Please enter the password',
      current: 'Please enter the current password',
      new: 'Please enter the new password',
      other: 'Please enter the password',
    },
    PASSWORD_TOO_SHORT: 'The password needs at least 6 characters',
    PASSWORD_TOO_LONG: 'The password may have at most 128 characters',
    PASSWORD_MISMATCH: 'The two passwords do not match',
    PASSWORD_NOT_SET: {
      signIn: 'This account has no password yet; sign in with an e-mail code',
      profile: 'No password is set yet; set one first',
      other: 'This account has no password yet',
    },
    PASSWORD_ALREADY_SET: 'A password is already set; use “Change password”',
    NICKNAME_REQUIRED: {
      enter: 'Please enter a nickname',
      empty: 'The nickname cannot be empty',
      other: 'Please enter a nickname',
    },
    NICKNAME_TOO_LONG: 'The nickname may have at most 30 characters',
    MAIL_NOT_SENT: 'The mail could not be sent; please try again later',
    PROVIDER_UNAVAILABLE:
      'The local service does not offer WeChat sign-in; use an e-mail code or your password',
    TOKEN_REQUIRED: {
      verify: 'The verification link is incomplete',
      reset: 'The reset link is no longer valid; request a new one',
      other: 'The link is incomplete',
    },
    TOKEN_EXPIRED: 'The reset link is no longer valid; request a new one',
    INVALID_TOKEN: {
      verify: 'The verification link has expired or is invalid; send the verification mail again',
      format: 'The token is not in the right format',
      other: 'The token is not valid',
    },
    TOKEN_NOT_FOUND: {
      reset: 'The reset link does not exist or is no longer valid',
      replaced: 'The token does not exist or has been replaced',
      foreign: 'The token is not valid or belongs to another account',
      other: 'The token does not exist',
    },
    UNAUTHORIZED: {
      expired: 'Your session has expired; please sign in again',
      token: 'The token is not valid',
      other: 'Your session has expired; please sign in again',
    },
    INVALID_AVATAR: 'Please choose one of the default avatars in the list',
    SETTINGS_TOO_LARGE: 'The settings are too large',

    // Requests, the service and its database
    BAD_REQUEST: 'The request is malformed',
    ROUTE_NOT_FOUND: 'The service does not know this request',
    METHOD_NOT_ALLOWED: 'This request method is not supported',
    URI_TOO_LONG: 'The request address is too long',
    REQUEST_FAILED: 'The request failed',
    INTERNAL_ERROR: 'Something went wrong in the service; please try again later',
    DATABASE_UNREACHABLE: {
      retry: 'The database cannot be reached right now; please try again later',
      other: 'The database cannot be reached right now',
    },
    HOST_NOT_ALLOWED: 'This host name is not allowed',
    ORIGIN_NOT_ALLOWED: 'Requests from this origin are not allowed',
    LENGTH_REQUIRED: 'The request must state its content length',
    UNSUPPORTED_MEDIA_TYPE: 'The request content must be JSON',
    HEADERS_TOO_LARGE: 'The request headers are too large',
    PAYLOAD_TOO_LARGE: {
      request: 'The request is too large',
      activity: 'The activity details are too large',
      event: 'The event properties are too large',
      other: 'The request is too large',
    },
    UPLOADS_BUSY: 'Too many uploads at once; please try again later',
    INVALID_JSON: {
      nested: 'The request data is nested too deeply',
      syntax: 'The request data is not valid JSON',
      object: 'The request data must be a JSON object',
      other: 'The request data is not valid JSON',
    },
    INVALID_BODY: {
      format: 'The request data is malformed',
      upload: 'The upload is incomplete',
      sayFirst: 'Say something first',
      tooManyDrafts:
        'At most {count} record can be checked at a time | At most {count} records can be checked at a time',
      other: 'The request data is not valid',
    },
    INVALID_FIELD: {
      string: 'The field {field} must be text',
      object: 'The field {field} must be an object',
      boolean: 'The field {field} must be true or false',
      number: 'The field {field} must be a number',
      array: 'The field {field} must be a list',
      integer: 'The field {field} must be a whole number',
      format: 'The field {field} is not in the right format',
      titleRequired: 'Please enter a title for the task',
      titleTooLong:
        'The task title may have at most {count} character | The task title may have at most {count} characters',
      descriptionTooLong:
        'The task description may have at most {count} character | The task description may have at most {count} characters',
      date: 'The date in {field} is not valid',
      time: 'The time in {field} is not valid',
      tagTooLong: 'A tag may have at most {count} character | A tag may have at most {count} characters',
      tooManyTags: 'At most {count} tag | At most {count} tags',
      priority: 'The priority must be from 1 to 5',
      estimate: 'The estimate must be between 0 and 999 hours',
      progress: 'The progress must be from 0 to 100',
      ownChild: 'A task cannot be its own subtask',
      nestedChild: 'A subtask cannot have subtasks of its own',
      parentWithChildren: 'A task with subtasks cannot become a subtask',
      status: 'This task status is not supported',
      repeat: 'This kind of repetition is not supported',
      noteColor: 'This note colour is not supported',
      color: 'The colour is not in the right format',
      completedAt: 'The completion time is not valid',
      notOnDay: 'This repeating task does not fall on that day',
      startDate: 'A repeating task needs a start date',
      other: 'A field is not in the right format',
    },
    MISSING_FIELD: {
      field: 'The field {field} is missing',
      other: 'A field is missing',
    },
    INVALID_QUERY: {
      missing: 'The parameter {name} is missing',
      date: 'The parameter {name} must be a date (YYYY-MM-DD)',
      range: 'The time range is not valid',
      days: 'The date range is not valid (at most {count} day) | The date range is not valid (at most {count} days)',
      other: 'A request parameter is not valid',
    },
    RATE_LIMITED: 'Too many requests; please try again later',
    PERSONAL_TOKEN_NOT_ALLOWED: 'A personal token cannot be used for this request',
    TOKEN_READ_ONLY: 'A read-only token cannot add, change or delete anything',
    NOT_FOUND: {
      avatar: 'This avatar does not exist',
      report: 'This report does not exist',
      review: 'There is no review for this day yet',
      template: 'This template does not exist',
      file: 'This file does not exist',
      journal: 'There is no weekly journal for this week yet',
      journalEmpty: 'There is nothing to delete for this week',
      notification: 'This notification does not exist',
      image: 'This image does not exist',
      other: 'It does not exist',
    },

    // Images and files
    FILE_REQUIRED: {
      avatar: 'Please choose an avatar image to upload',
      image: 'Please choose an image to upload',
      other: 'Please choose an image to upload',
    },
    FILE_TOO_LARGE: {
      avatar: 'The avatar image may be at most 5 MB',
      image: 'The image may be at most 10 MB',
      captureImage: 'The image may be at most 50 MB',
      other: 'The file is too large',
    },
    UNSUPPORTED_TYPE: 'Only PNG, JPEG, GIF or WebP images can be uploaded',
    EMPTY_FILE: 'The image file is empty',
    TOO_MANY_FILES:
      'At most {count} image can be uploaded at a time | At most {count} images can be uploaded at a time',
    INVALID_PATH: 'The image path is not valid',
    INVALID_COORDINATES: 'The coordinates are out of range',

    // Records
    RECORD_NOT_FOUND: 'This record does not exist',
    RECORD_OVERLAP: {
      existing: 'The time overlaps an existing record ({record}); adjust the time and save again',
      batch: 'Record {index} overlaps record {earlier} ({record})',
      other: 'The time overlaps an existing record; adjust the time and save again',
    },
    INVALID_RECORD: {
      format: 'The record is not in the right format',
      time: 'The time of the record is not valid',
      other: 'The record is not valid',
    },
    EMPTY_BATCH: 'There are no records to save',
    BATCH_TOO_LARGE:
      'At most {count} record can be saved at a time | At most {count} records can be saved at a time',

    // Todos, their categories and time blocks
    TODO_NOT_FOUND: {
      todo: 'This todo does not exist',
      parent: 'The parent task does not exist',
      other: 'The linked todo does not exist',
    },
    RECURRING_TODO: 'A repeating task cannot be rescheduled; stop the repetition first',
    NOT_RECURRING: 'This task is not a running repeating task',
    INVALID_STATUS: 'This task status is not supported',
    CATEGORY_NOT_FOUND: 'This category does not exist',
    BLOCK_NOT_FOUND: 'This time block does not exist',
    QUERY_TOO_LONG: 'The search text is too long',
    RANGE_TOO_LARGE: 'The date range is too large',

    // Dates, times and names, shared by several areas
    INVALID_DATE: {
      field: 'The date in {field} is not valid',
      other: 'The date must be written YYYY-MM-DD',
    },
    INVALID_TIME: {
      field: 'The field {field} must be a time HH:mm (00:00–23:59)',
      other: 'The time is not valid',
    },
    INVALID_RANGE: {
      days: 'The start date cannot be after the end date',
      times: 'The end time must be after the start time',
      other: 'The range is not valid',
    },
    INVALID_TIMEZONE: 'The time zone is not valid',
    NAME_REQUIRED: {
      template: 'Please enter a name for the template',
      category: 'Please enter a name for the category',
      other: 'Please enter a name',
    },
    NAME_TOO_LONG: {
      template:
        'The template name may have at most {count} character | The template name may have at most {count} characters',
      category:
        'The category name may have at most {count} character | The category name may have at most {count} characters',
      button: 'The name may have at most {count} character | The name may have at most {count} characters',
      other: 'The name is too long',
    },

    // Tags and the tag coach
    INVALID_TAG: {
      empty: 'The tag name cannot be empty',
      characters: 'A tag cannot contain # or a line break',
      levelLength:
        'Each level of a tag may have at most {count} character | Each level of a tag may have at most {count} characters',
      named: 'The tag name is not valid: {tag}',
      fieldEmpty: 'The field {field} cannot be empty',
      path: 'The tag path is not valid',
      other: 'The tag name is not valid',
    },
    TAG_EXISTS: '“{tag}” already exists; you can use “Merge”',
    TAG_NOT_FOUND: 'The tag “{tag}” does not exist',
    SAME_TAG: 'The new place is the same as the tag itself',
    MOVE_INTO_SELF: 'A tag cannot be moved under itself',
    TOO_DEEP: 'After the move the tag would have more than three levels',
    TOO_MANY_TAGS: {
      library: 'The tag library is full',
      button: 'Choose at most {count} tag | Choose at most {count} tags',
      other: 'Too many tags',
    },
    TOO_MANY_COLORS: 'There are too many tag colours',
    INVALID_COLOR: 'The field {field} must be a colour written #RRGGBB',
    REPORT_NOT_FOUND: 'This report does not exist',

    // Quick buttons
    QUICK_BUTTON_NOT_FOUND: 'This quick button does not exist',
    INVALID_ICON: 'The icon is too long',
    INVALID_TAGS: 'The field tags may contain only text',
    TAG_TOO_LONG:
      'Each tag may have at most {count} character | Each tag may have at most {count} characters',
    INVALID_ORDER: 'The field sortOrder is not valid',
    INVALID_RATING: 'The rating must be from 0 to 5',
    NO_TIME_RANGE: 'This quick button has no preset time range',
    EMPTY_RANGE: 'The preset time range is empty, so nothing can be recorded',

    // Check-ins
    INVALID_MEANING: 'The field meaning must be wake or checkin',

    // Diary: the day stream, drafts, reviews, templates and summaries
    CAPTURE_NOT_FOUND: 'This moment no longer exists',
    CAPTURE_VERSION_CONFLICT: 'This moment was changed somewhere else',
    EMPTY_CAPTURE: 'A moment cannot be empty',
    TOO_MANY_CAPTURES: 'There are already a great many moments today',
    TEXT_TOO_LONG: {
      assistant:
        'At most {count} character can be read at a time; shorten the text and try again | At most {count} characters can be read at a time; shorten the text and try again',
      capture: 'This moment is too long',
      spoken: 'The spoken text is too long',
      other: 'The text is too long',
    },
    COMPOSE_EMPTY: 'Note down a moment first, then write the diary draft',
    DRAFT_NOT_FOUND: 'This draft does not exist',
    DRAFT_CONFLICT: 'The draft has changed; reload and try again',
    NO_PREVIOUS_DIARY: 'There is no earlier diary to bring back',
    INVALID_LOCATION: 'The location coordinates are not valid',
    EMPTY_CONTENT: 'The review cannot be empty',
    REVIEW_CONFLICT: 'This review was changed somewhere else',
    CONTENT_REQUIRED: 'Please enter the template text',
    THEME_TOO_LONG: 'The theme of the day may have at most 100 characters',
    INVALID_LEVEL: 'The importance is not valid',
    NO_RECORDS: 'There are no time records on this day, so no AI summary can be written',
    TOO_MANY_RECORDS: 'There are too many records to summarise',
    INVALID_PREFS: 'The value of the field {field} is not valid',
    INVALID_KIND: 'The field kind must be daily or weekly',
    EMPTY_TEXT: 'The spoken text cannot be empty',

    // Weekly journals
    INVALID_WEEK: 'A week must start on a Monday',
    LOCKED: 'This week’s journal is published and locked; unlock it before editing',
    INSUFFICIENT_DATA: 'There are no diary reviews this week yet, so no weekly summary can be written',
    INVALID_TEXT: 'The text encoding is not valid',
    TOO_LONG: {
      theme:
        'The journal title may have at most {count} character | The journal title may have at most {count} characters',
      content:
        'The journal text may have at most {count} character | The journal text may have at most {count} characters',
      vow: 'Each promise may have at most {count} character | Each promise may have at most {count} characters',
      draft: 'The AI draft is too long',
      other: 'The text is too long',
    },
    INVALID_VOWS: 'The field vows may contain only text',
    TOO_MANY_VOWS: 'At most {count} promise | At most {count} promises',
    INVALID_SCORE: 'The score must be a multiple of ten from 10 to 100',

    // Scenes chosen at the start
    INVALID_SCENE: {
      unknown: 'Unknown scene',
      ownAlone: '“Set it up myself” cannot be chosen together with other scenes',
      other: 'The scene is not valid',
    },
    TOO_MANY_SCENES: 'Choose at most two scenes',
    INVALID_CHOICE: 'choice must be selected or skipped',
    SCENE_REVISION_CONFLICT: 'The scenes were changed somewhere else; please open them again.',

    // Analytics
    NO_DATA: {
      records: 'There are no time records in this period',
      todos: 'There are no todos in this period',
      other: 'There is no data in this period',
    },

    // Usage reports
    INVALID_ACTIVITY_TYPE: 'The activity type is not valid',
    INVALID_DETAIL: 'The field activity_detail must be an object',
    INVALID_EVENT: {
      tooLong: 'The field {field} is too long',
      object: 'An event must be an object',
      name: 'The event name is not valid',
      other: 'The event is not valid',
    },
    INVALID_BATCH: {
      array: 'The field events must be an array',
      size: 'Each batch must hold 1 to 20 events',
      other: 'The batch of events is not valid',
    },

    // Personal tokens
    INVALID_PERMISSION: 'The permission must be read or write',
    TOKEN_EXISTS: 'This account already has a token; revoke it before making a new one',
    TOKEN_CHANGED: 'The token was replaced by another action',
    NOT_A_PERSONAL_TOKEN: 'This request checks personal tokens only',

    // Backups and the data archive
    RESTORE_NOT_ALLOWED: 'Only data used on this machine can be restored from a backup',
    BACKUP_NOT_FOUND: 'This backup does not exist',
    RESTORE_FAILED: 'The backup could not be restored; your data is unchanged',
    ARCHIVE_MISSING: 'Please choose the data file to import',
    ARCHIVE_INVALID: 'This is not a Velmoria data file that can be imported',

    // Today imprint panel and voice vocabulary
    CAPTURE_ID_CONFLICT: 'This moment id already belongs to other text',
    INVALID_CAPTURE_ID: 'The moment id is not valid',
    VOCABULARY_CONFLICT: 'The vocabulary changed elsewhere; read it again',
    VOCABULARY_ACCOUNT_MISMATCH: 'The account changed; open the vocabulary again',
    TERM_EXISTS: 'That word is already in the vocabulary',
    TERM_NOT_FOUND: 'That word does not exist',
    TERM_REQUIRED: 'Enter the correct word',
    TERM_TOO_LONG: 'The word is too long',
    ALIAS_TOO_LONG: 'A misheard form is too long',
    TOO_MANY_ALIASES: 'Enter at most 5 misheard forms.',
    NOTE_TOO_LONG: 'The note is too long',
    VOCABULARY_FULL: 'The vocabulary holds at most 200 words',
    // growth
    GROWTH_LEVEL_UP_NOT_FOUND: 'There is no such level-up waiting to be claimed',
    // community
    COMMUNITY_TEXT_INVALID: 'The text contains characters that cannot be stored',
    COMMUNITY_TEXT_REQUIRED: 'Please enter some text',
    POST_TOO_LONG: 'A post may be at most 2000 characters',
    POST_EMPTY: 'Please enter some text or add a picture',
    COMMENT_TOO_LONG: 'A comment may be at most 1000 characters',
    FEEDBACK_TOO_LONG: 'Feedback may be at most 2000 characters',
    REPLY_TOO_LONG: 'A reply may be at most 1000 characters',
    CONSENT_REQUIRED: 'Please confirm that this suggestion may be made public.',
    FEEDBACK_CLOSED: 'This feedback is closed',
    FEEDBACK_TOO_SHORT: 'Feedback needs at least 10 characters',
    INVALID_ASSET: 'The picture does not exist or is already used',
    INVALID_PAGE: 'Invalid page number',
    INVALID_POST_KIND: 'Invalid kind of post',
    INVALID_SCOPE: 'Invalid list scope',
    NOT_PUBLISHED: 'You can interact once the post has been approved',
    PICTURE_REQUIRED: 'Please choose a picture to upload',
    TOO_MANY_IDS: 'At most 200 messages can be marked at once',
    TOO_MANY_PICTURES: 'You can choose at most 5 pictures.',
    UNSUPPORTED_PICTURE: 'Only JPG, PNG and WebP files of up to 5 MB each are supported.',
    // capture images
    INVALID_PURPOSE: 'Unknown purpose for the image',
    // today imprint panel
    CAPTURE_FUTURE_DAY: "Moments can't be saved for a day that hasn't come yet",
  },
  transportFailure: {
    unreachable: 'The service cannot be reached; check the connection or try again later',
    timeout: 'The service took too long to answer; please try again later',
  },
} satisfies MessageTree
