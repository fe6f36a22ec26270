import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: 'Primero lo más temprano',
      orderDesc: 'Primero lo más reciente',
      orderTitle:
        'Cambiar el eje de tiempo: lo más temprano primero pone 00:00 arriba; lo más reciente primero pone 24:00 arriba',
      details: 'Ver detalles de los registros',
      moveLabel: 'Arrastra para ajustar',
      moveTitle:
        'Arrastra el recuadro resaltado para mover todo el intervalo sin cambiar su duración. También puedes cambiar el inicio y el fin en el panel. Pulsa Esc mientras arrastras para deshacer.',
      wake: 'Registro de entrada {time}',
      wakeStatus: 'Registro de entrada {time} · no cuenta como tiempo registrado',
      liveRange: '{start} – {end} · {duration}',
      imageMark: 'Con imágenes',
      linkMark: 'Vinculado a una tarea',
      lane: 'Lienzo del día; usa las flechas para desplazarte',
    },
  },
} satisfies MessageTree
