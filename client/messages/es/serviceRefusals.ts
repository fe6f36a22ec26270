import type { MessageTree } from '../types'

// The service's refusals by their code, for pages shown in this language.
export default {
  serviceRefusal: {
    CAPTCHA_EXPIRED: 'El captcha ha caducado; carga uno nuevo',
    CAPTCHA_REQUIRED: 'Introduce el captcha',
    CAPTCHA_WRONG: 'Captcha incorrecto, inténtalo de nuevo',
    CODE_EXPIRED: 'El código ha caducado; pide uno nuevo',
    CODE_REQUIRED: 'Introduce el código del correo',
    WRONG_CODE: 'Código incorrecto; revísalo e inténtalo de nuevo',
    INVALID_CODE: 'Introduce el código de 6 dígitos',
    TOO_MANY_ATTEMPTS: 'Demasiados códigos incorrectos; pide uno nuevo',
    TOO_MANY_REQUESTS: 'Demasiadas solicitudes; inténtalo más tarde',
    EMAIL_REQUIRED: 'Introduce tu correo electrónico',
    INVALID_EMAIL: 'Introduce un correo electrónico válido',
    EMAIL_TAKEN: 'Este correo ya está registrado; usa otro o inicia sesión',
    EMAIL_NOT_REGISTERED: 'Este correo no está registrado',
    EMAIL_NOT_VERIFIED: 'Primero verifica tu correo electrónico',
    EMAIL_ALREADY_VERIFIED: 'Este correo ya está verificado',
    USER_NOT_FOUND: 'El usuario no existe; regístrate primero',
    WRONG_CREDENTIALS: 'Correo o contraseña incorrectos; revísalos e inténtalo de nuevo',
    WRONG_PASSWORD: 'La contraseña actual es incorrecta',
    PASSWORD_REQUIRED: 'Introduce la contraseña',
    PASSWORD_TOO_SHORT: 'La contraseña necesita al menos 6 caracteres',
    PASSWORD_TOO_LONG: 'La contraseña admite como máximo 128 caracteres',
    PASSWORD_MISMATCH: 'Las dos contraseñas no coinciden',
    PASSWORD_NOT_SET: 'Esta cuenta aún no tiene contraseña',
    NICKNAME_REQUIRED: 'Introduce un apodo',
    NICKNAME_TOO_LONG: 'El apodo admite como máximo 30 caracteres',
    MAIL_NOT_SENT: 'No se pudo enviar el correo; inténtalo más tarde',
    PROVIDER_UNAVAILABLE:
      'El servicio local no ofrece inicio de sesión con WeChat; usa un código de correo o tu contraseña',
    FILE_TOO_LARGE: 'La imagen puede tener como máximo 5 MB',
    UNSUPPORTED_TYPE: 'Solo se pueden subir imágenes PNG, JPEG, GIF o WebP',
  },
  transportFailure: {
    unreachable: 'No se puede contactar con el servicio; revisa la conexión o inténtalo más tarde',
    timeout: 'El servicio tardó demasiado en responder; inténtalo más tarde',
  },
} satisfies MessageTree
