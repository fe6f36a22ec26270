import type { MessageTree } from '../types'

// Texts of the input assistant 小印: its button, panel, cards and settings switch.
export default {
  assistant: {
    name: 'Xiaoyin',
    title: 'Asistente de entrada con IA',
    open: 'Díselo a Xiaoyin',
    close: 'Cerrar',
    greeting:
      '¡Hola! Dime una frase y la apunto en tu línea de tiempo, tus tareas o tu bandeja. Pulsa un ejemplo para escribirlo:',
    examples: {
      done: 'Algo ya hecho (línea de tiempo)',
      todo: 'Algo por hacer (tareas)',
      idea: 'Una idea para luego (bandeja)',
      several: 'Varias cosas a la vez',
    },
    tipTag: 'Para elegir una etiqueta, di «记到#工作»; si no, te propongo una de tu biblioteca',
    tipType: 'Si una frase puede ser hecha o por hacer, te dejo elegir «Guardar como» registro o tarea',
    thinking: 'Leyendo…',
    unknownFallback:
      'No encontré nada que anotar. Prueba a decir qué hiciste y de qué hora a qué hora, o qué vas a hacer.',
    requestFailed: 'La solicitud falló',
    failure: {
      failed: 'No se pudo leer, inténtalo de nuevo',
      timeout: 'La IA no terminó a tiempo (texto largo o horas complicadas). Reintentar suele bastar.',
    },
    retry: 'Reintentar',
    placeholder: 'Escribe o dicta una frase…',
    inputLabel: 'Qué anotar',
    enterToSend: 'Enter para enviar',
    listening: 'Escuchando…',
    send: 'Enviar',
    voice: {
      start: 'Entrada de voz (pulsa para empezar/parar)',
      stop: 'Detener la entrada de voz',
      unsupported: 'La entrada de voz solo funciona en Chrome',
      denied: 'Se denegó el micrófono; permítelo en los ajustes del navegador',
      failed: 'Falló el reconocimiento de voz, inténtalo de nuevo',
    },
    type: {
      record: 'Registro de tiempo',
      todo: 'Tarea',
      inbox: 'Bandeja',
      as: 'Guardar como',
    },
    field: {
      start: 'Inicio',
      end: 'Fin',
      date: 'Fecha',
      time: 'Hora',
    },
    needTimeForRecord: 'Sin inicio y fin no puede ser un registro de tiempo',
    newTag: 'nueva',
    removeTag: 'Quitar la etiqueta {name}',
    problem: {
      noTime: 'Esta frase no tiene horas, así que no puede ser un registro de tiempo',
      noContent: 'No tiene contenido que anotar',
    },
    confirm: 'Guardar',
    cancel: 'Cancelar',
    confirmed: 'Guardado',
    cancelled: 'Cancelado',
    target: {
      todo: 'tareas',
      inbox: 'la bandeja',
      record: 'registros de tiempo',
    },
    savedTo: '✅ Guardado en {target}',
    saveFailed: 'No se pudo guardar: {msg}',
    bulk: {
      counts: '{n} en total, {p} por confirmar',
      confirmAll: 'Guardar todo',
      cancelAll: 'Cancelar todo',
      someFailed: 'Guardados: {ok}. Fallidos: {failed}; puedes reintentarlos uno a uno',
      someSkipped:
        'Guardados: {ok}. Sin guardar por falta de horas: {skipped}; conviértelos en tareas o añade horas y reintenta',
      allSaved: '✅ Guardado {count} elemento | ✅ Guardados {count} elementos',
    },
    save: {
      missingTime: 'Al registro de tiempo le falta el inicio o el fin',
      unreadableTime: 'Hora ilegible: ',
    },
    records: {
      unsupported:
        'El servicio aún no admite registros con IA en la página de inicio; actualízalo, reinícialo y vuelve a intentarlo',
      timeout: 'La lectura de la IA caducó; acorta el texto y reintenta. Tu texto y el borrador se conservan',
    },
    settings: {
      title: 'Xiaoyin · Asistente de entrada con IA',
      switch: 'Mostrar a Xiaoyin abajo a la derecha en cada página',
      hint: 'Desactivado, el botón y el panel se ocultan; puedes volver a activarlo aquí cuando quieras.',
    },
  },
} satisfies MessageTree
