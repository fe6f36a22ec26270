import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: '¡Sesión iniciada!',
    loginFailed: 'No se pudo iniciar sesión. Inténtalo de nuevo',
    pleaseEnterEmailAddress: 'Introduce tu correo electrónico',
    invalidEmail: 'Introduce un correo electrónico válido',
    pleaseEnterPassword: 'Introduce tu contraseña',
    passwordTooShort: 'La contraseña debe tener al menos 6 caracteres',
    pleaseEnterCaptcha: 'Introduce el código de verificación',
    captchaExpired: 'El código de verificación ha caducado. Actualízalo',
    captchaLoadFailed: 'No se pudo cargar el código de verificación. Inténtalo de nuevo',
    get: 'Obtener',
    backHome: 'Volver al inicio',
    store: {
      loginFailed: 'No se pudo iniciar sesión',
      wrongCredentials: 'El correo o la contraseña no son correctos. Revísalos e inténtalo de nuevo',
      emailNotVerified: 'Verifica tu correo electrónico antes de iniciar sesión',
      userNotFound: 'No existe ninguna cuenta con ese correo. Regístrate primero',
      invalidInput: 'Los datos de inicio de sesión no son correctos. Revisa lo que has escrito',
      serverError: 'Error interno del servidor. Inténtalo más tarde',
      fetchProfileFailed: 'No se pudo obtener la información del usuario',
      updateProfileFailed: 'No se pudo actualizar la información del usuario',
      signInBeforeTag: 'Inicia sesión para crear una etiqueta',
      accountSwitched: 'La cuenta ha cambiado. Vuelve a intentarlo',
      tagNotSaved: 'La etiqueta no se guardó. Inténtalo de nuevo',
      updateTagColorsFailed: 'No se pudieron actualizar los colores de las etiquetas',
      deleteTagColorFailed: 'No se pudo quitar el color de la etiqueta',
      defaultNickname: 'Usuario',
    },
  },
} satisfies MessageTree
