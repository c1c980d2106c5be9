#pragma once
// BASEVORLANE, the registry of an open evaluation's table objects (data/base/registro.h), with
// every table class it holds: what a window, a form or an exchange routine includes to reach
// any table as a member.

#include "data/base/configdbf.h"
#include "data/base/registro.h"
#include "data/base/shareddbf.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/comentarios/ponverbase.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/histdiscdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/integridade.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "data/textos/introsdbf.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
