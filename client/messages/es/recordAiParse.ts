import type { MessageTree } from '../types'

// Texts of the capture box's "AI 解析" panel: the draft, its checks and its batch save.
export default {
  recordAiParse: {
    button: 'Análisis IA',
    buttonHint: 'Convierte texto libre en un borrador editable de registros',
    heading: 'Resultado del análisis IA',
    parsingHeading: 'Ordenando registros…',
    count: '{count} línea · editable | {count} líneas · editables',
    draftLabel: 'Borrador del análisis IA, un registro por línea',
    newTagsTitle: 'Etiquetas nuevas, se guardan solo si se marcan:',
    save: 'Revisar y guardar',
    saving: 'Revisando y guardando…',
    restart: 'Empezar de nuevo',
    close: 'Cerrar',
    tooLong: 'Como máximo 8000 caracteres por análisis; acorta el texto',
    replaceAsk: 'Analizar de nuevo reemplaza el borrador de abajo.',
    keepDraft: 'Conservar borrador',
    replaceConfirm: 'Analizar de nuevo',
    malformed: 'La respuesta de la IA tiene un formato incorrecto; analiza de nuevo',
    nothing: 'No se encontró ninguna actividad ya realizada; añade detalles y reintenta.',
    stale:
      'El texto o el día cambiaron; abajo sigue el último resultado. Pulsa Análisis IA otra vez para actualizarlo.',
    failed: 'Algo salió mal, inténtalo más tarde',
    failedGeneric: 'Algo salió mal, inténtalo más tarde',
    tooManyLines: 'Como máximo 30 registros por guardado; divídelos',
    linePrefix: 'La línea {n} ',
    line: {
      format: 'está incompleta; escribe «09:00-10:00 actividad #etiqueta», un registro por línea',
      tagQuote: 'tiene una etiqueta mal entrecomillada',
      tagInvalid: 'tiene una etiqueta no válida',
      noContent: 'necesita una actividad',
      tooManyTags: 'tiene más de 5 etiquetas',
    },
    itemPrefix: 'Elemento {n}: ',
    item: {
      content: 'escribe una actividad de 1 a 1000 caracteres',
      missingTime: 'añade inicio y fin; la IA no adivina las horas que faltan',
      invalidTime: 'la fecha u hora no existe, elige otra',
      skippedTime: 'la fecha u hora no existe en la zona horaria actual',
      endBeforeStart: 'el fin debe ser posterior al inicio; si pasa de medianoche cambia la fecha de fin',
      future:
        'una hora que aún no llegó no puede guardarse como hecha. Revisa la fecha y a. m./p. m. y corrige la hora; no hace falta recargar la página',
      tags: 'elige como máximo 5 etiquetas válidas',
    },
    noneSelected: 'Elige al menos un registro',
    overlap: 'Las líneas {lines} se solapan; cambia una hora o borra una de ellas',
    conflictCheckFailed: 'No se pudo comprobar si hay duplicados; reintenta. No se guardó nada',
    conflict: {
      duplicate: 'ya existe como registro',
      overlap: 'se solapa con un registro existente',
      tail: '; cambia la hora o borra la línea. Los registros existentes nunca se sobrescriben.',
    },
    saveFailed: 'No se pudo guardar',
    saved:
      'Se guardó {count} registro de tiempo. El texto de arriba queda para revisarlo; no envíes el mismo lote otra vez. | Se guardaron {count} registros de tiempo. El texto de arriba queda para revisarlo; no envíes el mismo lote otra vez.',
    tagsNotLearned:
      'No se pudieron añadir las etiquetas nuevas a la biblioteca; añádelas luego y no guardes los registros otra vez.',
    networkHint: ' Si se cortó la red, recarga la página de inicio y revisa lo guardado antes de reintentar.',
    restartAsk: 'Se borrarán el texto y el resultado sin guardar; los registros guardados no cambian.',
    restartConfirm: 'Borrar',
    keepEditing: 'Seguir editando',
    closeAsk: '¿Descartar el resultado? El texto de arriba se conserva.',
    closeConfirm: 'Descartar',
  },
} satisfies MessageTree
