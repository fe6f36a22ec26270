import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    // Sign-in and accounts
    CAPTCHA_EXPIRED: 'El captcha ha caducado; carga uno nuevo',
    CAPTCHA_REQUIRED: 'Introduce el captcha',
    CAPTCHA_WRONG: 'Captcha incorrecto; inténtalo de nuevo',
    CODE_EXPIRED: 'El código ha caducado; solicita uno nuevo',
    CODE_REQUIRED: 'Introduce el código del correo',
    WRONG_CODE: 'Código incorrecto; revísalo e inténtalo de nuevo',
    INVALID_CODE: 'Introduce el código de 6 dígitos',
    TOO_MANY_ATTEMPTS: {
      code: 'Demasiados códigos incorrectos; solicita uno nuevo',
      wait: 'Demasiados intentos de inicio de sesión; vuelve a intentarlo en {count} segundo | Demasiados intentos de inicio de sesión; vuelve a intentarlo en {count} segundos',
      other: 'Demasiados intentos; inténtalo más tarde',
    },
    TOO_MANY_REQUESTS: {
      wait: 'Demasiadas solicitudes; vuelve a intentarlo en {count} segundo | Demasiadas solicitudes; vuelve a intentarlo en {count} segundos',
      hour: 'Demasiadas solicitudes; vuelve a intentarlo dentro de una hora',
      other: 'Demasiadas solicitudes; inténtalo más tarde',
    },
    EMAIL_REQUIRED: 'Introduce tu dirección de correo',
    INVALID_EMAIL: 'Introduce una dirección de correo válida',
    EMAIL_TAKEN: 'Este correo ya está registrado; usa otro o inicia sesión',
    EMAIL_NOT_REGISTERED: 'Esta dirección de correo no está registrada',
    EMAIL_NOT_VERIFIED: {
      signIn: 'Verifica tu dirección de correo antes de iniciar sesión',
      link: 'El correo aún no está verificado; abre primero el enlace del correo de verificación',
      other: 'Verifica primero tu dirección de correo',
    },
    EMAIL_ALREADY_VERIFIED: 'Esta dirección de correo ya está verificada',
    EMAIL_MISMATCH: 'El correo introducido no coincide con esta cuenta',
    EMAIL_ALREADY_BOUND: 'Esta cuenta ya tiene un correo vinculado',
    USER_NOT_FOUND: 'El usuario no existe; regístrate primero',
    WRONG_CREDENTIALS: 'Correo o contraseña incorrectos; revísalos e inténtalo de nuevo',
    WRONG_PASSWORD: 'La contraseña actual es incorrecta',
    PASSWORD_REQUIRED: {
      password: 'Introduce la contraseña',
      current: 'Introduce la contraseña actual',
      new: 'Introduce la nueva contraseña',
      other: 'Introduce la contraseña',
    },
    PASSWORD_TOO_SHORT: 'La contraseña debe tener al menos 6 caracteres',
    PASSWORD_TOO_LONG: 'La contraseña puede tener como máximo 128 caracteres',
    PASSWORD_MISMATCH: 'Las dos contraseñas no coinciden',
    PASSWORD_NOT_SET: {
      signIn: 'Esta cuenta aún no tiene contraseña; inicia sesión con un código por correo',
      profile: 'Aún no hay contraseña; establece una primero',
      other: 'Esta cuenta aún no tiene contraseña',
    },
    PASSWORD_ALREADY_SET: 'Ya hay una contraseña; usa «Cambiar contraseña»',
    NICKNAME_REQUIRED: {
      enter: 'Introduce un apodo',
      empty: 'El apodo no puede estar vacío',
      other: 'Introduce un apodo',
    },
    NICKNAME_TOO_LONG: 'El apodo puede tener como máximo 30 caracteres',
    MAIL_NOT_SENT: 'No se pudo enviar el correo; inténtalo más tarde',
    PROVIDER_UNAVAILABLE:
      'El servicio local no admite el inicio de sesión con WeChat; usa un código por correo o tu contraseña',
    TOKEN_REQUIRED: {
      verify: 'Falta el token de verificación',
      reset: 'El enlace de restablecimiento ya no es válido; solicita otro',
      other: 'El enlace está incompleto',
    },
    TOKEN_EXPIRED: 'El enlace de restablecimiento ya no es válido; solicita otro',
    INVALID_TOKEN: {
      verify:
        'El enlace de verificación ha caducado o no es válido; vuelve a enviar el correo de verificación',
      format: 'El formato del token no es correcto',
      other: 'El token no es válido',
    },
    TOKEN_NOT_FOUND: {
      reset: 'El enlace de restablecimiento no existe o ya no es válido',
      replaced: 'El token no existe o ha sido sustituido',
      foreign: 'El token no es válido o pertenece a otra cuenta',
      other: 'El token no existe',
    },
    UNAUTHORIZED: {
      expired: 'Tu sesión ha caducado; vuelve a iniciar sesión',
      token: 'El token no es válido',
      other: 'Tu sesión ha caducado; vuelve a iniciar sesión',
    },
    INVALID_AVATAR: 'Elige uno de los avatares predeterminados de la lista',
    SETTINGS_TOO_LARGE: 'La configuración es demasiado grande',

    // Requests, the service and its database
    BAD_REQUEST: 'La solicitud no tiene un formato válido',
    ROUTE_NOT_FOUND: 'El servicio no reconoce esta solicitud',
    METHOD_NOT_ALLOWED: 'Este método de solicitud no está admitido',
    URI_TOO_LONG: 'La dirección de la solicitud es demasiado larga',
    REQUEST_FAILED: 'La solicitud ha fallado',
    INTERNAL_ERROR: 'Se produjo un error en el servicio; inténtalo más tarde',
    DATABASE_UNREACHABLE: {
      retry: 'No se puede acceder a la base de datos en este momento; inténtalo más tarde',
      other: 'No se puede acceder a la base de datos en este momento',
    },
    HOST_NOT_ALLOWED: 'Este nombre de host no está permitido',
    ORIGIN_NOT_ALLOWED: 'No se permiten solicitudes desde este origen',
    LENGTH_REQUIRED: 'La solicitud debe indicar la longitud de su contenido',
    UNSUPPORTED_MEDIA_TYPE: 'El contenido de la solicitud debe ser JSON',
    HEADERS_TOO_LARGE: 'Las cabeceras de la solicitud son demasiado grandes',
    PAYLOAD_TOO_LARGE: {
      request: 'La solicitud es demasiado grande',
      activity: 'Los detalles de la actividad son demasiado grandes',
      event: 'Las propiedades del evento son demasiado grandes',
      other: 'La solicitud es demasiado grande',
    },
    UPLOADS_BUSY: 'Hay demasiadas subidas a la vez; inténtalo más tarde',
    INVALID_JSON: {
      nested: 'Los datos de la solicitud están anidados demasiado',
      syntax: 'Los datos de la solicitud no son JSON válido',
      object: 'Los datos de la solicitud deben ser un objeto JSON',
      other: 'Los datos de la solicitud no son JSON válido',
    },
    INVALID_BODY: {
      format: 'Los datos de la solicitud no tienen un formato válido',
      upload: 'La subida está incompleta',
      sayFirst: 'Di algo primero',
      tooManyDrafts:
        'Se puede revisar como máximo {count} registro a la vez | Se pueden revisar como máximo {count} registros a la vez',
      other: 'Los datos de la solicitud no son válidos',
    },
    INVALID_FIELD: {
      string: 'El campo {field} debe ser texto',
      object: 'El campo {field} debe ser un objeto',
      boolean: 'El campo {field} debe ser true o false',
      number: 'El campo {field} debe ser un número',
      array: 'El campo {field} debe ser una lista',
      integer: 'El campo {field} debe ser un número entero',
      format: 'El campo {field} no tiene el formato correcto',
      titleRequired: 'Escribe un título para la tarea',
      titleTooLong:
        'El título de la tarea puede tener como máximo {count} carácter | El título de la tarea puede tener como máximo {count} caracteres',
      descriptionTooLong:
        'La descripción de la tarea puede tener como máximo {count} carácter | La descripción de la tarea puede tener como máximo {count} caracteres',
      date: 'La fecha de {field} no es válida',
      time: 'La hora de {field} no es válida',
      tagTooLong:
        'Cada etiqueta puede tener como máximo {count} carácter | Cada etiqueta puede tener como máximo {count} caracteres',
      tooManyTags: 'Como máximo {count} etiqueta | Como máximo {count} etiquetas',
      priority: 'La prioridad debe estar entre 1 y 5',
      estimate: 'La estimación debe estar entre 0 y 999 horas',
      progress: 'El progreso debe estar entre 0 y 100',
      ownChild: 'Una tarea no puede ser subtarea de sí misma',
      nestedChild: 'Una subtarea no puede tener subtareas propias',
      parentWithChildren: 'Una tarea con subtareas no puede convertirse en subtarea',
      status: 'Este estado de tarea no está admitido',
      repeat: 'Este tipo de repetición no está admitido',
      noteColor: 'Este color de nota no está admitido',
      color: 'El formato del color no es correcto',
      completedAt: 'La hora de finalización no es válida',
      notOnDay: 'Esta tarea repetida no cae en ese día',
      startDate: 'Una tarea repetida necesita una fecha de inicio',
      other: 'Un campo no tiene el formato correcto',
    },
    MISSING_FIELD: {
      field: 'Falta el campo {field}',
      other: 'Falta un campo',
    },
    INVALID_QUERY: {
      missing: 'Falta el parámetro {name}',
      date: 'El parámetro {name} debe ser una fecha (AAAA-MM-DD)',
      range: 'El intervalo de tiempo no es válido',
      days: 'El intervalo de fechas no es válido (como máximo {count} día) | El intervalo de fechas no es válido (como máximo {count} días)',
      other: 'Un parámetro de la solicitud no es válido',
    },
    RATE_LIMITED: 'Demasiadas solicitudes; inténtalo más tarde',
    PERSONAL_TOKEN_NOT_ALLOWED: 'Un token personal no puede usarse para esta solicitud',
    TOKEN_READ_ONLY: 'Un token de solo lectura no puede añadir, cambiar ni eliminar nada',
    NOT_FOUND: {
      avatar: 'Este avatar no existe',
      report: 'Este informe no existe',
      review: 'Todavía no hay repaso para este día',
      template: 'Esta plantilla no existe',
      file: 'Este archivo no existe',
      journal: 'Todavía no hay diario semanal para esta semana',
      journalEmpty: 'No hay nada que eliminar en esta semana',
      notification: 'Esta notificación no existe',
      image: 'Esta imagen no existe',
      other: 'No existe',
    },

    // Images and files
    FILE_REQUIRED: {
      avatar: 'Elige una imagen de avatar para subir',
      image: 'Elige una imagen para subir',
      other: 'Elige una imagen para subir',
    },
    FILE_TOO_LARGE: {
      avatar: 'La imagen de avatar puede ocupar como máximo 5 MB',
      image: 'La imagen puede ocupar como máximo 10 MB',
      captureImage: 'La imagen puede ocupar como máximo 50 MB',
      other: 'El archivo es demasiado grande',
    },
    UNSUPPORTED_TYPE: 'Solo se pueden subir imágenes PNG, JPEG, GIF o WebP',
    EMPTY_FILE: 'El archivo de imagen está vacío',
    TOO_MANY_FILES:
      'Se puede subir como máximo {count} imagen a la vez | Se pueden subir como máximo {count} imágenes a la vez',
    INVALID_PATH: 'La ruta de la imagen no es válida',
    INVALID_COORDINATES: 'Las coordenadas están fuera de rango',

    // Records
    RECORD_NOT_FOUND: 'Este registro no existe',
    RECORD_OVERLAP: {
      existing: 'La hora se solapa con un registro existente ({record}); ajusta la hora y vuelve a guardar',
      batch: 'El registro {index} se solapa con el registro {earlier} ({record})',
      other: 'La hora se solapa con un registro existente; ajusta la hora y vuelve a guardar',
    },
    INVALID_RECORD: {
      format: 'El registro no tiene el formato correcto',
      time: 'La hora del registro no es válida',
      other: 'El registro no es válido',
    },
    EMPTY_BATCH: 'No hay registros que guardar',
    BATCH_TOO_LARGE:
      'Se puede guardar como máximo {count} registro a la vez | Se pueden guardar como máximo {count} registros a la vez',

    // Todos, their categories and time blocks
    TODO_NOT_FOUND: {
      todo: 'Esta tarea no existe',
      parent: 'La tarea principal no existe',
      other: 'La tarea vinculada no existe',
    },
    RECURRING_TODO: 'Una tarea repetida no se puede reprogramar; detén primero la repetición',
    NOT_RECURRING: 'Esta tarea no es una tarea repetida en curso',
    INVALID_STATUS: 'Este estado de tarea no está admitido',
    CATEGORY_NOT_FOUND: 'Esta categoría no existe',
    BLOCK_NOT_FOUND: 'Este bloque de tiempo no existe',
    QUERY_TOO_LONG: 'El texto de búsqueda es demasiado largo',
    RANGE_TOO_LARGE: 'El intervalo de fechas es demasiado amplio',

    // Dates, times and names, shared by several areas
    INVALID_DATE: {
      field: 'La fecha de {field} no es válida',
      other: 'La fecha debe tener la forma AAAA-MM-DD',
    },
    INVALID_TIME: {
      field: 'El campo {field} debe ser una hora HH:mm (00:00–23:59)',
      other: 'La hora no es válida',
    },
    INVALID_RANGE: {
      days: 'La fecha de inicio no puede ser posterior a la de fin',
      times: 'La hora de fin debe ser posterior a la de inicio',
      other: 'El intervalo no es válido',
    },
    INVALID_TIMEZONE: 'La zona horaria no es válida',
    NAME_REQUIRED: {
      template: 'Escribe un nombre para la plantilla',
      category: 'Escribe un nombre para la categoría',
      other: 'Escribe un nombre',
    },
    NAME_TOO_LONG: {
      template:
        'El nombre de la plantilla puede tener como máximo {count} carácter | El nombre de la plantilla puede tener como máximo {count} caracteres',
      category:
        'El nombre de la categoría puede tener como máximo {count} carácter | El nombre de la categoría puede tener como máximo {count} caracteres',
      button:
        'El nombre puede tener como máximo {count} carácter | El nombre puede tener como máximo {count} caracteres',
      other: 'El nombre es demasiado largo',
    },

    // Tags and the tag coach
    INVALID_TAG: {
      empty: 'El nombre de la etiqueta no puede estar vacío',
      characters: 'Una etiqueta no puede contener # ni saltos de línea',
      levelLength:
        'Cada nivel de una etiqueta puede tener como máximo {count} carácter | Cada nivel de una etiqueta puede tener como máximo {count} caracteres',
      named: 'El nombre de la etiqueta no es válido: {tag}',
      fieldEmpty: 'El campo {field} no puede estar vacío',
      path: 'La ruta de la etiqueta no es válida',
      other: 'El nombre de la etiqueta no es válido',
    },
    TAG_EXISTS: '«{tag}» ya existe; puedes usar «Combinar»',
    TAG_NOT_FOUND: 'La etiqueta «{tag}» no existe',
    SAME_TAG: 'El nuevo lugar es el mismo que la etiqueta original',
    MOVE_INTO_SELF: 'Una etiqueta no puede moverse dentro de sí misma',
    TOO_DEEP: 'Tras moverla, la etiqueta tendría más de tres niveles',
    TOO_MANY_TAGS: {
      library: 'La biblioteca de etiquetas está llena',
      button: 'Elige como máximo {count} etiqueta | Elige como máximo {count} etiquetas',
      other: 'Demasiadas etiquetas',
    },
    TOO_MANY_COLORS: 'Hay demasiados colores de etiqueta',
    INVALID_COLOR: 'El campo {field} debe ser un color con la forma #RRGGBB',
    REPORT_NOT_FOUND: 'Este informe no existe',

    // Quick buttons
    QUICK_BUTTON_NOT_FOUND: 'Este botón rápido no existe',
    INVALID_ICON: 'El icono es demasiado largo',
    INVALID_TAGS: 'El campo tags solo puede contener texto',
    TAG_TOO_LONG:
      'Cada etiqueta puede tener como máximo {count} carácter | Cada etiqueta puede tener como máximo {count} caracteres',
    INVALID_ORDER: 'El campo sortOrder no es válido',
    INVALID_RATING: 'La valoración debe estar entre 0 y 5',
    NO_TIME_RANGE: 'Este botón rápido no tiene un intervalo de tiempo predefinido',
    EMPTY_RANGE: 'El intervalo predefinido dura 0, así que no se puede registrar',

    // Check-ins
    INVALID_MEANING: 'El campo meaning solo puede ser wake o checkin',

    // Diary: the day stream, drafts, reviews, templates and summaries
    CAPTURE_NOT_FOUND: 'Este momento ya no existe',
    CAPTURE_VERSION_CONFLICT: 'Este momento se modificó en otro lugar',
    EMPTY_CAPTURE: 'Un momento no puede estar vacío',
    TOO_MANY_CAPTURES: 'Hoy ya hay muchísimos momentos',
    TEXT_TOO_LONG: {
      assistant:
        'Se puede analizar como máximo {count} carácter a la vez; acorta el texto e inténtalo de nuevo | Se pueden analizar como máximo {count} caracteres a la vez; acorta el texto e inténtalo de nuevo',
      capture: 'Este momento es demasiado largo',
      spoken: 'El texto dictado es demasiado largo',
      other: 'El texto es demasiado largo',
    },
    COMPOSE_EMPTY: 'Anota primero un momento y luego genera el borrador del diario',
    DRAFT_NOT_FOUND: 'Este borrador no existe',
    DRAFT_CONFLICT: 'El borrador ha cambiado; recarga e inténtalo de nuevo',
    NO_PREVIOUS_DIARY: 'No hay un diario anterior que recuperar',
    INVALID_LOCATION: 'Las coordenadas de la ubicación no son válidas',
    EMPTY_CONTENT: 'El repaso no puede estar vacío',
    REVIEW_CONFLICT: 'Este repaso se modificó en otro lugar',
    CONTENT_REQUIRED: 'Escribe el contenido de la plantilla',
    THEME_TOO_LONG: 'El tema del día puede tener como máximo 100 caracteres',
    INVALID_LEVEL: 'La importancia no es válida',
    NO_RECORDS: 'No hay registros de tiempo en este día, así que no se puede generar el resumen con IA',
    TOO_MANY_RECORDS: 'Hay demasiados registros para resumirlos',
    INVALID_PREFS: 'El valor del campo {field} no es válido',
    INVALID_KIND: 'El campo kind solo puede ser daily o weekly',
    EMPTY_TEXT: 'El texto dictado no puede estar vacío',

    // Weekly journals
    INVALID_WEEK: 'La semana debe empezar en lunes',
    LOCKED: 'El diario de esta semana está publicado y bloqueado; desbloquéalo antes de editarlo',
    INSUFFICIENT_DATA:
      'Esta semana aún no hay repasos del diario, así que no se puede generar el resumen semanal',
    INVALID_TEXT: 'La codificación del texto no es válida',
    TOO_LONG: {
      theme:
        'El título del diario puede tener como máximo {count} carácter | El título del diario puede tener como máximo {count} caracteres',
      content:
        'El texto del diario puede tener como máximo {count} carácter | El texto del diario puede tener como máximo {count} caracteres',
      vow: 'Cada compromiso puede tener como máximo {count} carácter | Cada compromiso puede tener como máximo {count} caracteres',
      draft: 'El borrador de IA es demasiado largo',
      other: 'El texto es demasiado largo',
    },
    INVALID_VOWS: 'El campo vows solo puede contener texto',
    TOO_MANY_VOWS: 'Como máximo {count} compromiso | Como máximo {count} compromisos',
    INVALID_SCORE: 'La puntuación debe ser un múltiplo de diez entre 10 y 100',

    // Scenes chosen at the start
    INVALID_SCENE: {
      unknown: 'Escena desconocida',
      ownAlone: '«Configurarlo yo» no se puede elegir junto con otras escenas',
      other: 'La escena no es válida',
    },
    TOO_MANY_SCENES: 'Elige como máximo dos escenas',
    INVALID_CHOICE: 'choice solo puede ser selected o skipped',
    SCENE_REVISION_CONFLICT: 'Las escenas se modificaron en otro lugar; vuelve a abrirlas.',

    // Analytics
    NO_DATA: {
      records: 'No hay registros de tiempo en este periodo',
      todos: 'No hay tareas en este periodo',
      other: 'No hay datos en este periodo',
    },

    // Usage reports
    INVALID_ACTIVITY_TYPE: 'El tipo de actividad no es válido',
    INVALID_DETAIL: 'El campo activity_detail debe ser un objeto',
    INVALID_EVENT: {
      tooLong: 'El campo {field} es demasiado largo',
      object: 'Un evento debe ser un objeto',
      name: 'El nombre del evento no es válido',
      other: 'El evento no es válido',
    },
    INVALID_BATCH: {
      array: 'El campo events debe ser una lista',
      size: 'Cada lote debe tener entre 1 y 20 eventos',
      other: 'El lote de eventos no es válido',
    },

    // Personal tokens
    INVALID_PERMISSION: 'El permiso solo puede ser read o write',
    TOKEN_EXISTS: 'Esta cuenta ya tiene un token; revócalo antes de crear otro',
    TOKEN_CHANGED: 'El token fue sustituido por otra acción',
    NOT_A_PERSONAL_TOKEN: 'Esta solicitud solo comprueba tokens personales',

    // Backups and the data archive
    RESTORE_NOT_ALLOWED: 'Solo los datos usados en este equipo se pueden restaurar desde una copia',
    BACKUP_NOT_FOUND: 'Esta copia de seguridad no existe',
    RESTORE_FAILED: 'No se pudo restaurar la copia; tus datos no han cambiado',
    ARCHIVE_MISSING: 'Elige el archivo de datos que quieres importar',
    ARCHIVE_INVALID: 'Este no es un archivo de datos de Velmoria que se pueda importar',

    // Today imprint panel and voice vocabulary
    CAPTURE_ID_CONFLICT: 'Este id de momento ya pertenece a otro texto',
    INVALID_CAPTURE_ID: 'El id del momento no es válido',
    VOCABULARY_CONFLICT: 'El vocabulario cambió en otro lugar; vuelve a leerlo',
    VOCABULARY_ACCOUNT_MISMATCH: 'La cuenta cambió; vuelve a abrir el vocabulario',
    TERM_EXISTS: 'Esa palabra ya está en el vocabulario',
    TERM_NOT_FOUND: 'Esa palabra no existe',
    TERM_REQUIRED: 'Escribe la palabra correcta',
    TERM_TOO_LONG: 'La palabra es demasiado larga',
    ALIAS_TOO_LONG: 'Una forma mal oída es demasiado larga',
    TOO_MANY_ALIASES: 'Escribe como máximo 5 formas mal oídas.',
    NOTE_TOO_LONG: 'La nota es demasiado larga',
    VOCABULARY_FULL: 'El vocabulario admite 200 palabras como máximo',
    // growth
    GROWTH_LEVEL_UP_NOT_FOUND: 'No hay ninguna subida de nivel así pendiente de recoger',
    // community
    COMMUNITY_TEXT_INVALID: 'El texto contiene caracteres que no se pueden guardar',
    COMMUNITY_TEXT_REQUIRED: 'Escribe algún texto',
    POST_TOO_LONG: 'Una publicación puede tener como máximo 2000 caracteres',
    POST_EMPTY: 'Escribe algún texto o añade una imagen',
    COMMENT_TOO_LONG: 'Un comentario puede tener como máximo 1000 caracteres',
    FEEDBACK_TOO_LONG: 'Un comentario privado puede tener como máximo 2000 caracteres',
    REPLY_TOO_LONG: 'Una respuesta puede tener como máximo 1000 caracteres',
    CONSENT_REQUIRED: 'Confirma que esta sugerencia puede hacerse pública.',
    FEEDBACK_CLOSED: 'Este comentario está cerrado',
    FEEDBACK_TOO_SHORT: 'El comentario necesita al menos 10 caracteres',
    INVALID_ASSET: 'La imagen no existe o ya se ha usado',
    INVALID_PAGE: 'Número de página no válido',
    INVALID_POST_KIND: 'Tipo de publicación no válido',
    INVALID_SCOPE: 'Ámbito de la lista no válido',
    NOT_PUBLISHED: 'Podrás interactuar cuando la publicación se apruebe',
    PICTURE_REQUIRED: 'Elige una imagen para subir',
    TOO_MANY_IDS: 'Se pueden marcar como máximo 200 mensajes a la vez',
    TOO_MANY_PICTURES: 'Puedes elegir como máximo 5 imágenes.',
    UNSUPPORTED_PICTURE: 'Solo se admiten JPG, PNG y WebP de hasta 5 MB cada una.',
    // capture images
    INVALID_PURPOSE: 'El uso indicado para la imagen no es válido',
    // today imprint panel
    CAPTURE_FUTURE_DAY: 'No se pueden guardar momentos de un día que aún no ha llegado',
  },
  transportFailure: {
    unreachable: 'No se puede contactar con el servicio; revisa la conexión o inténtalo más tarde',
    timeout: 'El servicio tardó demasiado en responder; inténtalo más tarde',
  },
} satisfies MessageTree
