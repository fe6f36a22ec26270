import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: 'La entrada está vacía',
      missingContent: 'Falta la actividad',
      endNotAfterStart: 'La hora de fin debe ser posterior a la de inicio',
      openStartOnly: 'Solo hay hora de inicio',
      unrecognisedTime: 'No se reconoce el formato de la hora',
      skippedTime: 'Esta hora no existe en la zona horaria actual. Elige otra hora.',
    },
    openStartHint:
      'Desde las {time}: se guardará como «en curso»; al terminar, pulsa «Finalizar» para añadir la hora de fin.',
    duration: {
      hours: '{hours} h',
      minutes: '{minutes} min',
      hoursMinutes: '{hours} h {minutes} min',
    },
  },
  timeRecord: {
    input: {
      tooLong:
        'El contenido es demasiado largo ({count} caracteres; el límite es 500). Divídelo en varios registros o acórtalo.',
      contentOnly: '¡Describe la actividad! Las etiquetas solas no bastan: cuenta qué hiciste 😊',
      contentWarning: 'El contenido es largo ({count} caracteres); conviene dejarlo en menos de 400.',
    },
  },
} satisfies MessageTree
