import type { MessageTree } from '../types'

export default {
  recordPage: {
    title: 'Registrar',
    today: 'Hoy',
    prevDay: 'Día anterior',
    dateField: 'Elegir un día',
    dayGrid: 'Calendario de línea de tiempo',
    nextDay: 'Día siguiente',
    activity: '{count} registro hoy · racha de {days} días | {count} registros hoy · racha de {days} días',
    canvas: {
      title: 'Tu día en el tiempo',
      loading: 'Cargando los registros del día…',
      loadFailed: 'No se pudieron cargar los registros del día. Inténtalo de nuevo.',
      retry: 'Reintentar',
      hintDrag:
        'Haz clic en un hueco para llenarlo · arrastra para elegir una parte (pasos de 15 minutos) · nada se guarda solo.',
      hintBrowse:
        'Desplázate para ver el día; haz clic en un hueco para llenarlo o activa la selección por arrastre.',
      dragOn: 'Selección por arrastre activada',
      dragOff: 'Activar selección por arrastre',
      gap: 'Hueco {duration} · añadir registro',
      gapLabel:
        'De {start} a {end} sin registrar; haz clic para llenar todo el hueco o arrastra para elegir una parte',
      shortGap: 'Hueco {duration}',
      earlyFold: 'Madrugada libre {start}–{end} · clic para abrir',
      recordFold: 'Clic para abrir',
      now: 'Ahora {time}',
      conflict: 'Ya hay un registro en ese horario. Elige otro hueco.',
      insideFold: 'Abre primero este hueco y luego arrastra para elegir la hora.',
      skipped: 'Esta hora no existe en la zona horaria actual. Ajusta el inicio y el fin.',
      selected: 'Seleccionado {start} – {end}; añade qué hiciste y guarda.',
      busyCapture:
        'Guarda o borra primero la entrada de varias líneas / vista previa de IA antes de elegir otro horario.',
      foldSwitch: 'Plegar tramos largos',
    },
    summary: {
      title: 'Este día',
      total: '{h}h {m}m',
      streak: 'Llevas {days} día registrando | Llevas {days} días seguidos registrando',
      coverage: 'Cobertura de 24 horas',
      share: 'En qué se fue el tiempo',
      tagCount: '{count} etiqueta | {count} etiquetas',
      noTag: 'Sin etiqueta',
      hoursMinutes: '{h}h {m}m',
      minutesOnly: '{m}m',
      closingSome: '{count} esfuerzo, en su lugar. | {count} esfuerzos, cada uno en su lugar.',
      closingNone: 'Empieza por algo pequeño y deja el primer registro de hoy.',
      nothingToShare: 'Cuando registres algo, aquí verás cómo se reparte tu tiempo.',
    },
    capture: {
      placeholder: 'Ejemplo: 0920-1112 o 09:00-10:00 Lectura #Estudio',
      previewTitle: 'Revisar antes de guardar',
      openStart: 'Solo hay hora de inicio: puedes registrarlo como “en curso”',
      freeText: 'Cuenta lo que hiciste y usa «Análisis IA» para ordenarlo antes de guardar.',
      mixed: '{ready} listos para guardar · {pending} por completar; solo se guardan los completos',
      allReady:
        '{count} listo para guardar · pulsa «Guardar» para confirmar | {count} listos para guardar · pulsa «Guardar» para confirmar',
      timeChosen: 'Hora elegida',
      needMore: 'Completa este registro',
      rowDraft: 'Hora elegida; añade unas palabras sobre lo que hiciste.',
      newTags: 'Se añadirá {count} etiqueta nueva | Se añadirán {count} etiquetas nuevas',
      saving: 'Guardando...',
      save: 'Guardar (Enter / Ctrl+Enter)',
      saveFreeText: 'También sirve el lenguaje natural: prueba el análisis IA',
      cannotSave: 'No se puede guardar: escribe un registro con hora',
      empty: 'Escribe algo',
      clear: 'Borrar todo',
      linkTodo: 'Tarea vinculada',
      noTodos: 'No hay tareas pendientes',
      noLink: 'Ninguna',
      entryTitle: 'Registrar este tiempo',
      entryElsewhere: 'Completando el tiempo elegido junto al lienzo. Pulsa Esc para cancelar.',
      canvasSyncing: 'El día se está sincronizando. Guarda de nuevo en un momento.',
      offlineKept: 'Sin conexión; el borrador queda en este equipo. Guarda cuando vuelvas a estar en línea.',
      offlineNoStorage:
        'Sin conexión; el texto sigue en el cuadro, pero el almacenamiento local no está disponible.',
      confirmPending:
        'El último guardado no está confirmado. Revisa la línea de tiempo de ese día o la tarea en curso y continúa solo si no se guardó.',
      overlap: 'Ese horario ya está registrado. No lo registres dos veces.',
      overlapTitle: 'No se puede guardar',
      notConfirmed: 'El servidor no confirmó el guardado',
      outcomeUnknown:
        'El guardado no está confirmado. Revisa la línea de tiempo del día antes de reintentar.',
      saved: '¡{count} registro guardado! | ¡{count} registros guardados!',
      savedImages:
        '¡{count} registro guardado con {images} imágenes! | ¡{count} registros guardados con {images} imágenes!',
      learnedTags: 'Etiquetas nuevas aprendidas: {tags}',
      timeout408:
        'Tiempo agotado: el registro es demasiado largo para el servidor. Acórtalo o divídelo en varios.',
      tooLarge413:
        'Solicitud demasiado grande: demasiados datos a la vez. Reduce el contenido o guarda por partes.',
      invalid400: 'Error de validación: revisa el formato de lo escrito.',
      failedCode: 'Error al guardar (código {code}): {msg}',
      clientTimeout:
        'Tiempo agotado: la red va lenta o el registro es muy largo. Revisa la conexión o acorta el contenido.',
      failedMsg: 'Error al guardar: {msg}',
      failed: 'Error al guardar, inténtalo de nuevo',
    },
  },
} satisfies MessageTree
